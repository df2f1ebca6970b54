/*
 * Validates a block header, computes its hash and converts it to and from protobuf and text. The
 * hash is a Merkle root over fourteen separately encoded fields, so their order and encoding are
 * part of the agreement between nodes. Reading from protobuf refuses a bad block ID or time
 * outright, then fills a header and returns it together with the result of ValidateBasic. A header
 * that cannot be hashed yields empty bytes, not an error, so callers have to test for that.
 */
#include "consensus/types/header.h"

#include <fmt/format.h>

#include <array>

#include "consensus/crypto/merkle/tree.h"
#include "consensus/libs/protoio/protoio.h"
#include "platform/wire.h"
#include "tendermint/version/types.pb.h"

namespace consensus::types {
namespace {

using libs::bytes::HexBytes;

// A value wrapped as field 1 of a StringValue, Int64Value or BytesValue; a value at its default writes
// no field, so its leaf is empty.
platform::Bytes WrapBytes(platform::ByteView value) {
  // A nonempty value becomes tag 0a, its length and its bytes; a 32-byte hash thus gives a leaf of
  // 34 bytes starting 0a 20.
  platform::Bytes out;
  if (!value.empty()) platform::wire::AppendDelimited(out, 1, value);
  return out;
}

platform::Bytes WrapInt64(int64_t value) {
  platform::Bytes out;
  if (value != 0) {
    // Height 300 becomes 08 ac 02. The cast keeps the two's complement bits, so a negative value
    // takes ten varint bytes; there is no zigzag step here.
    platform::wire::AppendTag(out, 1, platform::wire::WireType::kVarint);
    platform::wire::AppendVarint(out, static_cast<uint64_t>(value));
  }
  return out;
}

// Borrows the characters without copying, so the text must outlive the view.
platform::ByteView View(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

platform::Result<void> CheckHashField(const HexBytes& hash, std::string_view name) {
  // The field name is wrapped around the hash error, since the inner check does not know which
  // field it was given.
  if (auto checked = ValidateHash(hash.Bytes()); !checked) return platform::Error::Wrap(checked.error(), name);
  return platform::Ok();
}

tendermint::version::Consensus VersionToProto(const ConsensusVersion& version) {
  tendermint::version::Consensus out;
  out.set_block(version.block);
  out.set_app(version.app);
  return out;
}

// Protobuf keeps byte fields in std::string, so the bytes are copied over raw, zeros included.
void SetBytes(std::string* field, const HexBytes& value) { field->assign(value.Bytes().begin(), value.Bytes().end()); }

}  // namespace

// Doubled braces print as literal ones, so block 11 and app 1 give "{11 1}".
std::string ConsensusVersion::String() const { return fmt::format("{{{} {}}}", block, app); }

// Fills the fields known from chain state and the proposer. Height and the last-commit, data and
// evidence hashes keep their values, so the caller sets those separately. Six HexBytes arguments
// stand in a row, and the compiler cannot notice two of them being exchanged.
void Header::Populate(ConsensusVersion version_, std::string chain_id_, time::Timestamp time_, BlockID last_block_id_,
                      HexBytes validators_hash_, HexBytes next_validators_hash_, HexBytes consensus_hash_,
                      HexBytes app_hash_, HexBytes last_results_hash_, HexBytes proposer_address_) {
  version = version_;
  chain_id = std::move(chain_id_);
  time = time_;
  last_block_id = std::move(last_block_id_);
  validators_hash = std::move(validators_hash_);
  next_validators_hash = std::move(next_validators_hash_);
  consensus_hash = std::move(consensus_hash_);
  app_hash = std::move(app_hash_);
  last_results_hash = std::move(last_results_hash_);
  proposer_address = std::move(proposer_address_);
}

// Stops at the first failure, so the order of the checks decides which error is reported. app_hash
// and time are not examined here; an app_hash of any length passes.
platform::Result<void> Header::ValidateBasic() const {
  if (version.block != kBlockProtocol) {
    return platform::Error(
        fmt::format("block protocol is incorrect: got: {}, want: {} ", version.block, kBlockProtocol));
  }
  // Counts bytes, not characters, and a chain ID of exactly the maximum length is accepted.
  if (chain_id.size() > kMaxChainIDLen) {
    return platform::Error(fmt::format("chainID is too long; got: {}, max: {}", chain_id.size(), kMaxChainIDLen));
  }
  if (height < 0) return platform::Error("negative Height");
  if (height == 0) return platform::Error("zero Height");
  if (auto checked = last_block_id.ValidateBasic(); !checked) {
    return platform::Error::Wrap(checked.error(), "wrong LastBlockID");
  }
  if (auto checked = CheckHashField(last_commit_hash, "wrong LastCommitHash"); !checked) return checked;
  if (auto checked = CheckHashField(data_hash, "wrong DataHash"); !checked) return checked;
  if (auto checked = CheckHashField(evidence_hash, "wrong EvidenceHash"); !checked) return checked;
  // The length must match exactly, so an empty proposer address is refused.
  if (proposer_address.size() != kAddressSize) {
    return platform::Error(fmt::format("invalid ProposerAddress length; got: {}, expected: {}",
                                       proposer_address.size(), kAddressSize));
  }
  if (auto checked = CheckHashField(validators_hash, "wrong ValidatorsHash"); !checked) return checked;
  if (auto checked = CheckHashField(next_validators_hash, "wrong NextValidatorsHash"); !checked) return checked;
  if (auto checked = CheckHashField(consensus_hash, "wrong ConsensusHash"); !checked) return checked;
  if (auto checked = CheckHashField(last_results_hash, "wrong LastResultsHash"); !checked) return checked;
  return platform::Ok();
}

HexBytes Header::Hash() const {
  // A header without a validators hash is treated as not yet complete and has no hash. The light
  // client evidence hash relies on this empty answer and uses zero bytes in its place.
  if (validators_hash.empty()) return {};
  // Out-of-range times have no protobuf encoding; decoding refuses them, so only built headers get here.
  if (!time::InRange(time)) return {};
  auto version_bytes = libs::protoio::MarshalDeterministic(VersionToProto(version));
  auto time_bytes = libs::protoio::MarshalDeterministic(time::ToProto(time));
  auto block_id_bytes = libs::protoio::MarshalDeterministic(last_block_id.ToProto());
  // One failed encoding gives up the whole hash, since a root over fewer or empty leaves would
  // look like a valid one.
  if (!version_bytes || !time_bytes || !block_id_bytes) return {};
  // The position of a leaf is part of the root, so reordering, adding or removing an entry changes
  // the hash of existing headers. An unset field still takes its place as an empty leaf.
  const std::array<platform::Bytes, 14> leaves = {
      std::move(*version_bytes),
      WrapBytes(View(chain_id)),
      WrapInt64(height),
      std::move(*time_bytes),
      std::move(*block_id_bytes),
      WrapBytes(last_commit_hash.Bytes()),
      WrapBytes(data_hash.Bytes()),
      WrapBytes(validators_hash.Bytes()),
      WrapBytes(next_validators_hash.Bytes()),
      WrapBytes(consensus_hash.Bytes()),
      WrapBytes(app_hash.Bytes()),
      WrapBytes(last_results_hash.Bytes()),
      WrapBytes(evidence_hash.Bytes()),
      WrapBytes(proposer_address.Bytes()),
  };
  return HexBytes(crypto::merkle::HashFromByteSlices(std::span<const platform::Bytes>(leaves)));
}

// Explicit argument numbers let the indent, number 0, repeat on each line. The closing line is the
// indent, a brace, "#" and the hash, which is computed anew on each call.
std::string Header::StringIndented(std::string_view indent) const {
  return fmt::format(
      "Header{{\n"
      "{0}  Version:        {1}\n"
      "{0}  ChainID:        {2}\n"
      "{0}  Height:         {3}\n"
      "{0}  Time:           {4}\n"
      "{0}  LastBlockID:    {5}\n"
      "{0}  LastCommit:     {6}\n"
      "{0}  Data:           {7}\n"
      "{0}  Validators:     {8}\n"
      "{0}  NextValidators: {9}\n"
      "{0}  App:            {10}\n"
      "{0}  Consensus:      {11}\n"
      "{0}  Results:        {12}\n"
      "{0}  Evidence:       {13}\n"
      "{0}  Proposer:       {14}\n"
      "{0}}}#{15}",
      indent, version.String(), chain_id, height, time::DefaultText(time), last_block_id.String(), last_commit_hash,
      data_hash, validators_hash, next_validators_hash, app_hash, consensus_hash, last_results_hash, evidence_hash,
      proposer_address, Hash());
}

// Accepts a missing header, which the method itself cannot do.
std::string HeaderStringIndented(const Header* header, std::string_view indent) {
  if (header == nullptr) return "nil-Header";
  return header->StringIndented(indent);
}

// Copies the fields without validating them, so an invalid header also converts, and the reader's
// check has to catch it.
Header::Proto Header::ToProto() const {
  Proto out;
  *out.mutable_version() = VersionToProto(version);
  out.set_chain_id(chain_id);
  out.set_height(height);
  *out.mutable_time() = time::ToProto(time);
  *out.mutable_last_block_id() = last_block_id.ToProto();
  SetBytes(out.mutable_last_commit_hash(), last_commit_hash);
  SetBytes(out.mutable_data_hash(), data_hash);
  SetBytes(out.mutable_validators_hash(), validators_hash);
  SetBytes(out.mutable_next_validators_hash(), next_validators_hash);
  SetBytes(out.mutable_consensus_hash(), consensus_hash);
  SetBytes(out.mutable_app_hash(), app_hash);
  SetBytes(out.mutable_last_results_hash(), last_results_hash);
  SetBytes(out.mutable_evidence_hash(), evidence_hash);
  SetBytes(out.mutable_proposer_address(), proposer_address);
  return out;
}

// Returns no value when the message is null or a part does not convert. Otherwise the value is
// present even if its check failed, so callers must look at the check.
Checked<Header> HeaderFromProto(const Header::Proto* message) {
  if (message == nullptr) return {std::nullopt, platform::Error("nil Header")};
  // An unset block ID reads as protobuf's default instance, so the pointer is never null. A
  // failure here is returned as it is, without the "wrong LastBlockID" prefix that ValidateBasic
  // adds.
  auto last_block_id = BlockIDFromProto(&message->last_block_id());
  if (!last_block_id.check) return {std::nullopt, std::move(last_block_id.check)};
  auto time = time::FromProto(message->time());
  if (!time) return {std::nullopt, time.error()};
  auto bytes = [](const std::string& field) { return HexBytes(platform::ToBytes(field)); };
  Header header;
  header.version = {message->version().block(), message->version().app()};
  header.chain_id = message->chain_id();
  header.height = message->height();
  header.time = *time;
  header.last_block_id = std::move(*last_block_id.value);
  header.last_commit_hash = bytes(message->last_commit_hash());
  header.data_hash = bytes(message->data_hash());
  header.validators_hash = bytes(message->validators_hash());
  header.next_validators_hash = bytes(message->next_validators_hash());
  header.consensus_hash = bytes(message->consensus_hash());
  header.app_hash = bytes(message->app_hash());
  header.last_results_hash = bytes(message->last_results_hash());
  header.evidence_hash = bytes(message->evidence_hash());
  header.proposer_address = bytes(message->proposer_address());
  // Run before the return statement moves the header, since a moved-from header could no longer be
  // checked.
  auto checked = header.ValidateBasic();
  return {std::move(header), std::move(checked)};
}

}  // namespace consensus::types
