// consensus/types/vote.h — one validator's signed prevote or precommit: its check, the canonical bytes
// it is signed over, verification, and its protobuf and text forms.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "consensus/crypto/crypto.h"
#include "consensus/libs/json/json.h"
#include "consensus/proto/canonical.h"
#include "consensus/types/block_id.h"
#include "consensus/types/time/time.h"
#include "platform/bytes.h"
#include "platform/error.h"
#include "platform/result.h"
#include "tendermint/types/types.pb.h"

namespace consensus::types {

using proto::SignedMsgType;

// The fixed vote errors; each stays recognisable (platform::Is) however it is wrapped.
const platform::Error& ErrVoteUnexpectedStep();         // "unexpected step"
const platform::Error& ErrVoteInvalidValidatorIndex();  // "invalid validator index"
const platform::Error& ErrVoteInvalidValidatorAddress();  // "invalid validator address"
const platform::Error& ErrVoteInvalidSignature();       // "invalid signature"
const platform::Error& ErrVoteNonDeterministicSignature();  // "non-deterministic signature"
const platform::Error& ErrVoteNil();                    // "nil vote"
const platform::Error& ErrVoteExtensionAbsent();        // "vote extension absent"

// Prevote or precommit.
bool IsVoteTypeValid(SignedMsgType type);

// The first six bytes, zero-padded, as twelve upper-case hexadecimal digits.
std::string Fingerprint(platform::ByteView bytes);

struct Vote {
  using Proto = tendermint::types::Vote;

  SignedMsgType type = SignedMsgType::SIGNED_MSG_TYPE_UNKNOWN;
  int64_t height = 0;
  int32_t round = 0;
  BlockID block_id;
  time::Timestamp timestamp;
  crypto::Address validator_address;
  int32_t validator_index = 0;
  platform::Bytes signature;
  platform::Bytes extension;
  platform::Bytes extension_signature;

  // A precommit for a block (any block ID but the zero one); only these carry extensions.
  bool IsNonNilPrecommit() const {
    return type == SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT && !block_id.IsZero();
  }

  // The first failing rule: type, height, round, block ID (its check, then zero-or-complete), address
  // length, index, signature present and within the limit, then the extension rules.
  platform::Result<void> ValidateBasic() const;
  // "vote extension absent" for a non-nil precommit without an extension signature.
  platform::Result<void> EnsureExtension() const;

  // The key's address must be the validator address, then the signature must verify over the sign
  // bytes: "invalid validator address", "invalid signature".
  platform::Result<void> Verify(std::string_view chain_id, const crypto::PubKey& key) const;
  // Verify, and for a non-nil precommit also the extension signature: "expected vote extension
  // signature" when it is missing, "invalid signature" when it does not verify.
  platform::Result<void> VerifyVoteAndExtension(std::string_view chain_id, const crypto::PubKey& key) const;
  // For a non-nil precommit only, the extension signature; no address comparison.
  platform::Result<void> VerifyExtension(std::string_view chain_id, const crypto::PubKey& key) const;

  Vote Copy() const { return *this; }

  // "Vote{index:address height/round/TYPE(Kind) block signature extension @ time}". A type other than
  // prevote or precommit stops the program with "Unknown vote type".
  std::string String() const;

  Proto ToProto() const;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("type", &Vote::type),
                      libs::json::Field("height", &Vote::height),
                      libs::json::Field("round", &Vote::round),
                      libs::json::Field("block_id", &Vote::block_id),
                      libs::json::Field("timestamp", &Vote::timestamp),
                      libs::json::Field("validator_address", &Vote::validator_address),
                      libs::json::Field("validator_index", &Vote::validator_index),
                      libs::json::Field("signature", &Vote::signature),
                      libs::json::Field("extension", &Vote::extension),
                      libs::json::Field("extension_signature", &Vote::extension_signature)};
  }
};

// "nil-Vote" for an absent vote.
std::string VoteString(const Vote* vote);

// "nil vote" (ErrVoteNil) for an absent message; the block ID's conversion error, its failed check
// included; a timestamp out of range. Nothing else is checked.
platform::Result<Vote> VoteFromProto(const Vote::Proto* message);

// Whether a protobuf block ID is the zero one.
bool ProtoBlockIDIsNil(const BlockID::Proto& block_id);

// None for the zero block ID. A block ID that fails its check stops the program with its error.
std::optional<proto::CanonicalBlockID> CanonicalizeBlockID(const BlockID::Proto& block_id);
proto::CanonicalVote CanonicalizeVote(std::string_view chain_id, const Vote::Proto& vote);
proto::CanonicalVoteExtension CanonicalizeVoteExtension(std::string_view chain_id, const Vote::Proto& vote);

// The length-delimited canonical vote. A timestamp out of range (which decoding refuses) stops the program.
platform::Bytes VoteSignBytes(std::string_view chain_id, const Vote::Proto& vote);
// The length-delimited canonical vote extension: extension, height, round and chain ID only.
platform::Bytes VoteExtensionSignBytes(std::string_view chain_id, const Vote::Proto& vote);
// The same bytes built straight from the record, without the copy of the whole vote (signatures included)
// that its protobuf form would be; a block ID that skipped its check stops the program as it would there.
platform::Bytes VoteSignBytes(std::string_view chain_id, const Vote& vote);
platform::Bytes VoteExtensionSignBytes(std::string_view chain_id, const Vote& vote);

// Two votes of one validator that conflict; kept beside the error so evidence can be made from them.
struct ErrVoteConflictingVotes {
  Vote vote_a;  // the vote already held
  Vote vote_b;  // the new one

  // "conflicting votes from validator " and vote A's address in upper-case hexadecimal.
  std::string Error() const;
};

}  // namespace consensus::types
