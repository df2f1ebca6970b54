// consensus/types/validator.h — one validator as the consensus layer records it: address, key, voting
// power and proposer priority.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "consensus/crypto/crypto.h"
#include "consensus/libs/json/json.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "tendermint/types/validator.pb.h"

namespace consensus::types {

class Validator {
 public:
  Validator() = default;
  // A validator of `pub_key` at its own address, with priority 0.
  Validator(std::shared_ptr<const crypto::PubKey> pub_key, int64_t voting_power);
  Validator(crypto::Address address, std::shared_ptr<const crypto::PubKey> pub_key, int64_t voting_power,
            int64_t proposer_priority)
      : address(std::move(address)),
        pub_key(std::move(pub_key)),
        voting_power(voting_power),
        proposer_priority(proposer_priority) {}

  crypto::Address address;
  // Never changed in place, so copies share it.
  std::shared_ptr<const crypto::PubKey> pub_key;
  int64_t voting_power = 0;
  int64_t proposer_priority = 0;

  // First failure of: "validator does not have a public key", "validator has negative voting power",
  // "validator address is incorrectly derived from pubkey. Exp: <key's address>, got <address>".
  platform::Result<void> ValidateBasic() const;

  // A new record with the same fields (the key shared).
  Validator Copy() const { return *this; }

  // The record that proposes first: the higher priority, then the smaller address. Equal addresses stop
  // the program with "Cannot compare identical validators". The answer is `*this` or `other`.
  const Validator& CompareProposerPriority(const Validator& other) const;

  // "Validator{<address> <key> VP:<power> A:<priority>}"; a hybrid key shows as upper-case hexadecimal.
  std::string String() const;

  // The deterministic encoding of a SimpleValidator (the key's protobuf form, the voting power). A key
  // without a protobuf form stops the program with the conversion's error.
  platform::Bytes Bytes() const { return *Encoded(); }
  // The same bytes, shared: they stay valid while the returned pointer is held.
  std::shared_ptr<const platform::Bytes> Encoded() const;

  // The four fields; the key through its protobuf form (its error returned unchanged).
  platform::Result<tendermint::types::Validator> ToProto() const;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("address", &Validator::address), libs::json::Field("pub_key", &Validator::pub_key),
                      libs::json::Field("voting_power", &Validator::voting_power),
                      libs::json::Field("proposer_priority", &Validator::proposer_priority)};
  }

 private:
  // The SimpleValidator encoding, remembered for the key and power it was made from: parsing a hybrid
  // key is what hashing a set would otherwise spend most of its time on. Copies share the bytes, which
  // never change; a new power reuses the key's part of them.
  mutable std::shared_ptr<const crypto::PubKey> encoded_for_key_;
  mutable int64_t encoded_for_power_ = 0;
  mutable std::shared_ptr<const platform::Bytes> encoded_;
  mutable size_t encoded_key_part_ = 0;
};

// The four fields copied, the key through its protobuf form (its error returned unchanged); no check.
platform::Result<Validator> ValidatorFromProto(const tendermint::types::Validator& message);

// The text of a consensus key: the key type's own text form where it has one, else upper-case
// hexadecimal of its bytes; "<nil>" for no key.
std::string PubKeyText(const crypto::PubKey* key);

}  // namespace consensus::types
