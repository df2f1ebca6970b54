// consensus/types/light_block.h — what a light client holds of a block: the signed header (header and
// commit) and the light block (signed header and the validator set that signed it).
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "consensus/libs/bytes/hex_bytes.h"
#include "consensus/libs/json/json.h"
#include "consensus/types/commit.h"
#include "consensus/types/header.h"
#include "consensus/types/validator_set.h"
#include "platform/result.h"
#include "tendermint/types/types.pb.h"

namespace consensus::types {

struct SignedHeader {
  using Proto = tendermint::types::SignedHeader;

  std::optional<Header> header;
  std::optional<Commit> commit;

  // Neither header nor commit.
  bool IsEmpty() const { return !header && !commit; }
  // The header's hash; empty without a header.
  libs::bytes::HexBytes Hash() const { return header ? header->Hash() : libs::bytes::HexBytes(); }

  // First failure of: "missing header", "missing commit", "invalid header: <cause>", "invalid commit:
  // <cause>", the chain, the heights and the signed block hash against the header.
  platform::Result<void> ValidateBasic(std::string_view chain_id) const;

  std::string String() const { return StringIndented(""); }
  std::string StringIndented(std::string_view indent) const;

  // Each present part converted.
  Proto ToProto() const;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("header", &SignedHeader::header),
                      libs::json::Field("commit", &SignedHeader::commit)};
  }
};

// "nil SignedHeader" for an absent message; the header's or the commit's conversion error unchanged
// (their own checks included); the signed header itself is not checked.
platform::Result<SignedHeader> SignedHeaderFromProto(const SignedHeader::Proto* message);

// None for an absent signed header.
std::optional<SignedHeader::Proto> SignedHeaderToProto(const SignedHeader* signed_header);

// "nil-SignedHeader" for an absent signed header.
std::string SignedHeaderStringIndented(const SignedHeader* signed_header, std::string_view indent);

struct LightBlock {
  using Proto = tendermint::types::LightBlock;

  std::optional<types::SignedHeader> signed_header;
  std::shared_ptr<ValidatorSet> validator_set;

  // The signed header's parts; null when absent.
  const types::Header* Header() const {
    return signed_header && signed_header->header ? &*signed_header->header : nullptr;
  }
  const types::Commit* Commit() const {
    return signed_header && signed_header->commit ? &*signed_header->commit : nullptr;
  }
  libs::bytes::HexBytes Hash() const { return signed_header ? signed_header->Hash() : libs::bytes::HexBytes(); }

  // First failure of: "missing signed header", "missing validator set", "invalid signed header:
  // <cause>", "invalid validator set: <cause>", the set's hash against the header's validators hash.
  platform::Result<void> ValidateBasic(std::string_view chain_id) const;

  std::string String() const { return StringIndented(""); }
  std::string StringIndented(std::string_view indent) const;

  // The present parts converted; the set's conversion error unchanged.
  platform::Result<Proto> ToProto() const;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("signed_header", &LightBlock::signed_header),
                      libs::json::Field("validator_set", &LightBlock::validator_set)};
  }
};

// "nil light block" for an absent message; the parts' conversion errors unchanged (the set's own check
// included); the light block itself is not checked.
platform::Result<LightBlock> LightBlockFromProto(const LightBlock::Proto* message);

// None and no error for an absent light block.
platform::Result<std::optional<LightBlock::Proto>> LightBlockToProto(const LightBlock* light_block);

// "nil-LightBlock" for an absent light block.
std::string LightBlockStringIndented(const LightBlock* light_block, std::string_view indent);

}  // namespace consensus::types
