/*
 * Checks, prints and converts the two nested records a light client works with. Validation builds
 * a chain of ties: the commit must name the header's hash, and the header must name the validator
 * set's hash, so the three parts can't come from different blocks. It doesn't verify the commit's
 * signatures against the set here. Conversion from protobuf checks the parts but not these ties,
 * so a caller has to run ValidateBasic with the expected chain ID afterwards. The free functions
 * take pointers to give absent values a text or result of their own.
 */
#include "consensus/types/light_block.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "platform/hex.h"
#include "platform/quote.h"

namespace consensus::types {
namespace {

std::string Upper(platform::ByteView bytes) { return platform::hex::EncodeUpper(bytes); }

std::string SetStringIndented(const ValidatorSet* set, std::string_view indent) {
  return set == nullptr ? "nil-ValidatorSet" : set->StringIndented(indent);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// SignedHeader

platform::Result<void> SignedHeader::ValidateBasic(std::string_view chain_id) const {
  // Presence comes first because every later step dereferences both optionals.
  if (!header) return platform::Error("missing header");
  if (!commit) return platform::Error("missing commit");
  // Each part is checked by itself before the two are compared, so a malformed part is reported as
  // such and not as a mismatch.
  if (auto checked = header->ValidateBasic(); !checked) return platform::Error::Wrap(checked.error(), "invalid header");
  if (auto checked = commit->ValidateBasic(); !checked) return platform::Error::Wrap(checked.error(), "invalid commit");
  if (header->chain_id != chain_id) {
    return platform::Error(fmt::format("header belongs to another chain {}, not {}", platform::quote(header->chain_id),
                                       platform::quote(chain_id)));
  }
  // Compared before the hashes, so a commit for another height gets the plainer message.
  if (commit->height != header->height) {
    return platform::Error(
        fmt::format("header and commit height mismatch: {} vs {}", header->height, commit->height));
  }
  const auto header_hash = header->Hash();
  // Equal heights aren't enough: two headers at height 7 that differ only in their app hash have
  // different hashes, and the commit can name just one of them.
  if (header_hash.Bytes() != commit->block_id.hash.Bytes()) {
    return platform::Error(fmt::format("commit signs block {}, header is block {}",
                                       Upper(commit->block_id.hash.Bytes()), Upper(header_hash.Bytes())));
  }
  return platform::Ok();
}

std::string SignedHeader::StringIndented(std::string_view indent) const {
  // The parts start on a line the format has already indented, so the deeper indent serves only
  // their following lines. With an empty indent, inner is two spaces and the header's fields start
  // at column four.
  const std::string inner = std::string(indent) + "  ";
  return fmt::format("SignedHeader{{\n{0}  {1}\n{0}  {2}\n{0}}}", indent,
                     HeaderStringIndented(header ? &*header : nullptr, inner),
                     CommitStringIndented(commit ? &*commit : nullptr, inner));
}

SignedHeader::Proto SignedHeader::ToProto() const {
  Proto out;
  // An absent part leaves its message field unset, so the conversion back finds it absent too
  // instead of reading a default header.
  if (header) *out.mutable_header() = header->ToProto();
  if (commit) *out.mutable_commit() = commit->ToProto();
  return out;
}

std::optional<SignedHeader::Proto> SignedHeaderToProto(const SignedHeader* signed_header) {
  // No message at all, unlike a signed header with no parts, which gives an empty message.
  if (signed_header == nullptr) return std::nullopt;
  return signed_header->ToProto();
}

platform::Result<SignedHeader> SignedHeaderFromProto(const SignedHeader::Proto* message) {
  if (message == nullptr) return platform::Error("nil SignedHeader");
  SignedHeader out;
  if (message->has_header()) {
    auto header = HeaderFromProto(&message->header());
    // The check decides, not the value: a header of height 0 comes back with a value and a failed
    // check, and is refused here.
    if (!header.check) return header.check.error();
    out.header = std::move(*header.value);
  }
  if (message->has_commit()) {
    auto commit = CommitFromProto(&message->commit());
    if (!commit.check) return commit.check.error();
    out.commit = std::move(*commit.value);
  }
  return out;
}

std::string SignedHeaderStringIndented(const SignedHeader* signed_header, std::string_view indent) {
  return signed_header == nullptr ? "nil-SignedHeader" : signed_header->StringIndented(indent);
}

// ---------------------------------------------------------------------------------------------------
// LightBlock

platform::Result<void> LightBlock::ValidateBasic(std::string_view chain_id) const {
  // Both parts must be there before either is checked. The signed header's check also guarantees
  // the header that is dereferenced further down.
  if (!signed_header) return platform::Error("missing signed header");
  if (validator_set == nullptr) return platform::Error("missing validator set");
  if (auto checked = signed_header->ValidateBasic(chain_id); !checked) {
    return platform::Error::Wrap(checked.error(), "invalid signed header");
  }
  if (auto checked = validator_set->ValidateBasic(); !checked) {
    return platform::Error::Wrap(checked.error(), "invalid validator set");
  }
  // The signed header's check has made sure the header is there.
  const auto& header_hash = signed_header->header->validators_hash;
  const auto set_hash = validator_set->Hash();
  // Here header_hash is the validators hash the header carries, not the hash of the header.
  // Without this comparison a valid but unrelated set could stand beside a valid signed header.
  if (header_hash.Bytes() != set_hash) {
    return platform::Error(fmt::format("expected validator hash of header to match validator set hash ({} != {})",
                                       Upper(header_hash.Bytes()), Upper(set_hash)));
  }
  return platform::Ok();
}

std::string LightBlock::StringIndented(std::string_view indent) const {
  const std::string inner = std::string(indent) + "  ";
  return fmt::format("LightBlock{{\n{0}  {1}\n{0}  {2}\n{0}}}", indent,
                     SignedHeaderStringIndented(signed_header ? &*signed_header : nullptr, inner),
                     SetStringIndented(validator_set.get(), inner));
}

platform::Result<LightBlock::Proto> LightBlock::ToProto() const {
  Proto out;
  if (signed_header) *out.mutable_signed_header() = signed_header->ToProto();
  if (validator_set != nullptr) {
    // Converting the set can fail, which is why this returns a Result while the signed header's
    // conversion returns a plain message.
    auto set = validator_set->ToProto();
    if (!set) return set.error();
    *out.mutable_validator_set() = std::move(*set);
  }
  return out;
}

platform::Result<std::optional<LightBlock::Proto>> LightBlockToProto(const LightBlock* light_block) {
  // Success with an empty optional; callers must test the result first and then the optional.
  if (light_block == nullptr) return std::optional<LightBlock::Proto>();
  auto converted = light_block->ToProto();
  if (!converted) return converted.error();
  return std::optional<LightBlock::Proto>(std::move(*converted));
}

platform::Result<LightBlock> LightBlockFromProto(const LightBlock::Proto* message) {
  if (message == nullptr) return platform::Error("nil light block");
  // Absent parts stay absent without an error, so an empty message gives an empty light block.
  LightBlock out;
  if (message->has_signed_header()) {
    auto signed_header = SignedHeaderFromProto(&message->signed_header());
    if (!signed_header) return signed_header.error();
    out.signed_header = std::move(*signed_header);
  }
  if (message->has_validator_set()) {
    auto set = ValidatorSetFromProto(&message->validator_set());
    // As with the header and commit, a failed check refuses the whole light block.
    if (!set.check) return set.check.error();
    // Copies of the light block share this one set, so a change made through one shows in the
    // others.
    out.validator_set = std::make_shared<ValidatorSet>(std::move(*set.value));
  }
  return out;
}

std::string LightBlockStringIndented(const LightBlock* light_block, std::string_view indent) {
  return light_block == nullptr ? "nil-LightBlock" : light_block->StringIndented(indent);
}

}  // namespace consensus::types
