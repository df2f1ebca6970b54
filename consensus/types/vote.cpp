/*
 * Checks votes, verifies their signatures, converts them to and from protobuf and builds the bytes
 * that a validator signs. Those bytes are a canonical message with the chain ID in it, framed by
 * Framed, and can be built from a Vote or from its protobuf form; both paths must fill the same
 * fields, or a signature made over one would not verify over the other. The vote and its extension
 * are signed separately, and the extension matters only where IsNonNilPrecommit holds. Decoding
 * does not run ValidateBasic, so a caller with a vote from outside has to call it before relying
 * on the fields.
 */
#include "consensus/types/vote.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <memory>

#include "consensus/libs/protoio/protoio.h"
#include "consensus/types/key_types.h"
#include "consensus/types/signed_msg_type.h"
#include "platform/hex.h"

namespace consensus::types {

using platform::ToBytes;

namespace {

inline constexpr char kVoteErrorCodespace[] = "consensus/types/vote";

// Builds a new ErrorKind on each call, which is why the functions below keep their result in a
// static and hand out that one instance.
platform::Error VoteError(uint32_t code, std::string text) {
  return platform::Error(
      std::make_shared<const platform::ErrorKind>(platform::ErrorKind{kVoteErrorCodespace, code, std::move(text)}));
}

// Copies by iterator range, so zero bytes inside the value are kept.
void SetBytes(std::string* field, platform::ByteView value) { field->assign(value.begin(), value.end()); }

// Mirrors the sign-bytes frame of one canonical message; failures are programming errors here.
template <typename M>
platform::Bytes Framed(const M& message) {
  // The delimited form puts the message length in front, and that prefix is part of what gets
  // signed.
  auto framed = libs::protoio::MarshalDelimited(message);
  if (!framed) platform::fatal(framed.error().text());
  return std::move(*framed);
}

}  // namespace

// Each error here has its own code, 1 to 7, within the shared codespace; a new one needs an unused
// number. The function-local static is built on first use, so it does not depend on the
// initialization order of other source files.
const platform::Error& ErrVoteUnexpectedStep() {
  static const platform::Error error = VoteError(1, "unexpected step");
  return error;
}
const platform::Error& ErrVoteInvalidValidatorIndex() {
  static const platform::Error error = VoteError(2, "invalid validator index");
  return error;
}
const platform::Error& ErrVoteInvalidValidatorAddress() {
  static const platform::Error error = VoteError(3, "invalid validator address");
  return error;
}
const platform::Error& ErrVoteInvalidSignature() {
  static const platform::Error error = VoteError(4, "invalid signature");
  return error;
}
const platform::Error& ErrVoteNonDeterministicSignature() {
  static const platform::Error error = VoteError(5, "non-deterministic signature");
  return error;
}
const platform::Error& ErrVoteNil() {
  static const platform::Error error = VoteError(6, "nil vote");
  return error;
}
const platform::Error& ErrVoteExtensionAbsent() {
  static const platform::Error error = VoteError(7, "vote extension absent");
  return error;
}

// VoteFromProto casts the type without checking it, so any number can arrive here; everything but
// prevote and precommit is refused.
bool IsVoteTypeValid(SignedMsgType type) {
  return type == SignedMsgType::SIGNED_MSG_TYPE_PREVOTE || type == SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT;
}

// Gives twelve hex digits whatever the input length: longer input is cut to six bytes and shorter
// input is filled with zeros. The single byte AB gives AB0000000000, and empty input gives twelve
// zeros.
std::string Fingerprint(platform::ByteView bytes) {
  std::array<uint8_t, 6> head{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), head.size()), head.begin());
  return platform::hex::EncodeUpper(head);
}

// Reports the first fault found, so the order of the checks decides which message a caller sees.
// It looks at form and sizes only; whether the signatures match is left to the Verify methods.
platform::Result<void> Vote::ValidateBasic() const {
  if (!IsVoteTypeValid(type)) return platform::Error("invalid Type");
  if (height <= 0) return platform::Error("negative or zero Height");
  if (round < 0) return platform::Error("negative Round");
  if (auto checked = block_id.ValidateBasic(); !checked) {
    return platform::Error::WithCause("wrong BlockID: " + checked.error().text(), checked.error());
  }
  // A zero block ID is a vote for nil and a complete one names a block; anything partly filled is
  // neither.
  if (!block_id.IsZero() && !block_id.IsComplete()) {
    return platform::Error("blockID must be either empty or complete, got: " + block_id.String());
  }
  if (validator_address.size() != kAddressSize) {
    return platform::Error(fmt::format("expected ValidatorAddress size to be {} bytes, got {} bytes", kAddressSize,
                                       validator_address.size()));
  }
  if (validator_index < 0) return platform::Error("negative ValidatorIndex");
  if (signature.empty()) return platform::Error("signature is missing");
  // The limit is inclusive: a signature of exactly that size passes.
  if (static_cast<int64_t>(signature.size()) > ConsensusSignatureSizeLimit) {
    return platform::Error(fmt::format("signature is too big (max: {})", ConsensusSignatureSizeLimit));
  }
  // Votes of this kind may carry neither an extension nor an extension signature, and they leave
  // here; the checks below see only votes that may have them.
  if (!IsNonNilPrecommit()) {
    if (!extension.empty()) {
      return platform::Error(fmt::format("unexpected vote extension; vote type {}, isNil {}",
                                         static_cast<int32_t>(type), block_id.IsZero()));
    }
    if (!extension_signature.empty()) return platform::Error("unexpected vote extension signature");
    return platform::Ok();
  }
  if (static_cast<int64_t>(extension_signature.size()) > ConsensusSignatureSizeLimit) {
    return platform::Error(fmt::format("vote extension signature is too big (max: {})", ConsensusSignatureSizeLimit));
  }
  // The rule goes one way only. A signature over an empty extension passes, and so does a vote
  // with neither; EnsureExtension is what refuses the latter.
  if (extension_signature.empty() && !extension.empty()) {
    return platform::Error("vote extension signature absent on vote with extension");
  }
  return platform::Ok();
}

// Tests the signature and not the extension, because an extension may be empty and still be
// signed.
platform::Result<void> Vote::EnsureExtension() const {
  if (IsNonNilPrecommit() && extension_signature.empty()) return ErrVoteExtensionAbsent();
  return platform::Ok();
}

// The address comparison ties the key to the validator named in the vote and comes before any
// signature work. Building the sign bytes ends the program if the block ID fails its checks, so
// ValidateBasic belongs before this call.
platform::Result<void> Vote::Verify(std::string_view chain_id, const crypto::PubKey& key) const {
  if (key.Address() != validator_address) return ErrVoteInvalidValidatorAddress();
  if (!key.VerifySignature(VoteSignBytes(chain_id, *this), signature)) return ErrVoteInvalidSignature();
  return platform::Ok();
}

platform::Result<void> Vote::VerifyVoteAndExtension(std::string_view chain_id, const crypto::PubKey& key) const {
  if (key.Address() != validator_address) return ErrVoteInvalidValidatorAddress();
  if (!key.VerifySignature(VoteSignBytes(chain_id, *this), signature)) return ErrVoteInvalidSignature();
  if (IsNonNilPrecommit()) {
    // Stricter than ValidateBasic, which accepts a vote that has neither an extension nor a
    // signature for it.
    if (extension_signature.empty()) return platform::Error("expected vote extension signature");
    if (!key.VerifySignature(VoteExtensionSignBytes(chain_id, *this), extension_signature)) {
      return ErrVoteInvalidSignature();
    }
  }
  return platform::Ok();
}

// Takes the key as given, without comparing its address with validator_address. Where
// IsNonNilPrecommit is false it returns Ok without checking a signature.
platform::Result<void> Vote::VerifyExtension(std::string_view chain_id, const crypto::PubKey& key) const {
  if (!IsNonNilPrecommit()) return platform::Ok();
  if (!key.VerifySignature(VoteExtensionSignBytes(chain_id, *this), extension_signature)) {
    return ErrVoteInvalidSignature();
  }
  return platform::Ok();
}

std::string Vote::String() const {
  std::string_view kind;
  switch (type) {
    case SignedMsgType::SIGNED_MSG_TYPE_PREVOTE:
      kind = "Prevote";
      break;
    case SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT:
      kind = "Precommit";
      break;
    // Ends the program, so a decoded vote needs its type checked before it is printed or logged.
    default:
      platform::fatal("Unknown vote type");
  }
  // Doubled braces print as single ones, and the round is padded to two digits: height 10 and
  // round 3 show as 10/03.
  return fmt::format("Vote{{{}:{} {}/{:02}/{}({}) {} {} {} @ {}}}", validator_index,
                     Fingerprint(validator_address.Bytes()), height, round, SignedMsgTypeName(type), kind,
                     Fingerprint(block_id.hash.Bytes()), Fingerprint(signature), Fingerprint(extension),
                     time::CanonicalTime(timestamp));
}

std::string VoteString(const Vote* vote) { return vote == nullptr ? "nil-Vote" : vote->String(); }

Vote::Proto Vote::ToProto() const {
  Proto out;
  // The cast relies on both enums using the same numbers; VoteFromProto casts back the same way.
  out.set_type(static_cast<tendermint::types::SignedMsgType>(type));
  out.set_height(height);
  out.set_round(round);
  *out.mutable_block_id() = block_id.ToProto();
  *out.mutable_timestamp() = time::ToProto(timestamp);
  SetBytes(out.mutable_validator_address(), validator_address.Bytes());
  out.set_validator_index(validator_index);
  SetBytes(out.mutable_signature(), signature);
  SetBytes(out.mutable_extension(), extension);
  SetBytes(out.mutable_extension_signature(), extension_signature);
  return out;
}

platform::Result<Vote> VoteFromProto(const Vote::Proto* message) {
  if (message == nullptr) return ErrVoteNil();
  auto block_id = BlockIDFromProto(&message->block_id());
  // The value may be read only after check has passed, so this return must stay ahead of the
  // dereference below.
  if (!block_id.check) return block_id.check.error();
  auto timestamp = time::FromProto(message->timestamp());
  if (!timestamp) return timestamp.error();
  Vote vote;
  // Fields are taken over as they are: an unknown type or a negative height does not fail here.
  vote.type = static_cast<SignedMsgType>(message->type());
  vote.height = message->height();
  vote.round = message->round();
  vote.block_id = std::move(*block_id.value);
  vote.timestamp = *timestamp;
  vote.validator_address = crypto::Address(ToBytes(message->validator_address()));
  vote.validator_index = message->validator_index();
  vote.signature = ToBytes(message->signature());
  vote.extension = ToBytes(message->extension());
  vote.extension_signature = ToBytes(message->extension_signature());
  return vote;
}

// An unset part set header reads as its defaults, total 0 and an empty hash, so it counts as nil
// too.
bool ProtoBlockIDIsNil(const BlockID::Proto& block_id) {
  return block_id.hash().empty() && block_id.part_set_header().total() == 0 &&
         block_id.part_set_header().hash().empty();
}

std::optional<proto::CanonicalBlockID> CanonicalizeBlockID(const BlockID::Proto& block_id) {
  auto converted = BlockIDFromProto(&block_id);
  if (!converted.check) platform::fatal(converted.check.error().text());
  // A vote for nil has no block ID in its canonical form, rather than an empty one.
  if (converted.value->IsZero()) return std::nullopt;
  return proto::CanonicalBlockID{ToBytes(block_id.hash()),
                                 {block_id.part_set_header().total(), ToBytes(block_id.part_set_header().hash())}};
}

// Validator address, index, signature and extension are not copied, so the vote signature does not
// cover them. The chain ID is included so that a signature for one chain does not verify on
// another.
proto::CanonicalVote CanonicalizeVote(std::string_view chain_id, const Vote::Proto& vote) {
  proto::CanonicalVote out;
  out.type = static_cast<SignedMsgType>(vote.type());
  out.height = vote.height();
  out.round = static_cast<int64_t>(vote.round());
  out.block_id = CanonicalizeBlockID(vote.block_id());
  out.timestamp = {vote.timestamp().seconds(), vote.timestamp().nanos()};
  out.chain_id = std::string(chain_id);
  return out;
}

// Carries no type, block ID or timestamp, so the extension signature is bound only to the
// extension, height, round and chain.
proto::CanonicalVoteExtension CanonicalizeVoteExtension(std::string_view chain_id, const Vote::Proto& vote) {
  proto::CanonicalVoteExtension out;
  out.extension = ToBytes(vote.extension());
  out.height = vote.height();
  out.round = static_cast<int64_t>(vote.round());
  out.chain_id = std::string(chain_id);
  return out;
}

platform::Bytes VoteSignBytes(std::string_view chain_id, const Vote::Proto& vote) {
  return Framed(CanonicalizeVote(chain_id, vote));
}

platform::Bytes VoteExtensionSignBytes(std::string_view chain_id, const Vote::Proto& vote) {
  return Framed(CanonicalizeVoteExtension(chain_id, vote));
}

// Fills the canonical message straight from the vote, without a detour through protobuf. A change
// to the fields here has to be made in CanonicalizeVote as well.
platform::Bytes VoteSignBytes(std::string_view chain_id, const Vote& vote) {
  proto::CanonicalVote canonical;
  canonical.type = vote.type;
  canonical.height = vote.height;
  canonical.round = vote.round;
  // The same stops, in the same order, as for a block ID that fails its checks on the way through the
  // protobuf form.
  if (auto checked = vote.block_id.part_set_header.ValidateBasic(); !checked) platform::fatal(checked.error().text());
  if (auto checked = vote.block_id.ValidateBasic(); !checked) platform::fatal(checked.error().text());
  // Left unset for a zero block ID, matching the nullopt from CanonicalizeBlockID.
  if (!vote.block_id.IsZero()) {
    canonical.block_id = proto::CanonicalBlockID{
        vote.block_id.hash.Bytes(), {vote.block_id.part_set_header.total, vote.block_id.part_set_header.hash.Bytes()}};
  }
  canonical.timestamp = vote.timestamp;
  canonical.chain_id = std::string(chain_id);
  return Framed(canonical);
}

// Counterpart of CanonicalizeVoteExtension and must set the same fields; the block ID is not
// looked at, so a bad one does not stop the program here.
platform::Bytes VoteExtensionSignBytes(std::string_view chain_id, const Vote& vote) {
  proto::CanonicalVoteExtension canonical;
  canonical.extension = vote.extension;
  canonical.height = vote.height;
  canonical.round = vote.round;
  canonical.chain_id = std::string(chain_id);
  return Framed(canonical);
}

// Names the validator from vote_a alone; vote_b is not consulted.
std::string ErrVoteConflictingVotes::Error() const {
  return "conflicting votes from validator " + vote_a.validator_address.String();
}

}  // namespace consensus::types
