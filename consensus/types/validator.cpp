/*
 * Checks, compares, prints and serialises a single validator record. Encoded writes by hand the
 * protobuf bytes of key and power, which a validator set hashes, and keeps them for the next call;
 * ToProto and ValidatorFromProto convert the whole record, address and priority included. Key and
 * power are public and may change at any time, so the kept bytes are compared with both before
 * they are used again.
 */
#include "consensus/types/validator.h"

#include <fmt/format.h>

#include "consensus/crypto/ed25519/ed25519.h"
#include "consensus/crypto/encoding/encoding.h"
#include "consensus/crypto/secp256k1/secp256k1.h"
#include "consensus/crypto/sr25519/sr25519.h"
#include "consensus/libs/protoio/protoio.h"
#include "platform/hex.h"

namespace consensus::types {
namespace {

// Base-128 with the low seven bits first and the high bit set on each byte but the last: 300
// becomes 0xac 0x02.
void AppendVarint(platform::Bytes& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}

}  // namespace

// Members are initialised in the order they are declared, so the address is derived before the key
// is moved away.
Validator::Validator(std::shared_ptr<const crypto::PubKey> key, int64_t power)
    : address(key ? key->Address() : crypto::Address()), pub_key(std::move(key)), voting_power(power) {}

platform::Result<void> Validator::ValidateBasic() const {
  if (!pub_key) return platform::Error("validator does not have a public key");
  if (voting_power < 0) return platform::Error("validator has negative voting power");
  const crypto::Address expected = pub_key->Address();
  if (expected != address) {
    return platform::Error(fmt::format("validator address is incorrectly derived from pubkey. Exp: {}, got {}",
                                       expected, address));
  }
  return platform::Ok();
}

// Returns a reference to one of the two operands, so a caller can tell the winner by comparing
// addresses of objects.
const Validator& Validator::CompareProposerPriority(const Validator& other) const {
  if (proposer_priority > other.proposer_priority) return *this;
  if (proposer_priority < other.proposer_priority) return other;
  if (address.Bytes() < other.address.Bytes()) return *this;
  if (other.address.Bytes() < address.Bytes()) return other;
  platform::fatal("Cannot compare identical validators");
}

std::string Validator::String() const {
  return fmt::format("Validator{{{} {} VP:{} A:{}}}", address, PubKeyText(pub_key.get()), voting_power,
                     proposer_priority);
}

std::shared_ptr<const platform::Bytes> Validator::Encoded() const {
  // Compares the key's pointer, not its contents; an equal key in another object is encoded
  // afresh.
  if (encoded_ && encoded_for_key_ == pub_key && encoded_for_power_ == voting_power) return encoded_;
  platform::Bytes out;
  if (encoded_ && encoded_for_key_ == pub_key) {
    // Only the power has changed: the leading key part is copied and the key conversion skipped.
    out.assign(encoded_->begin(), encoded_->begin() + static_cast<std::ptrdiff_t>(encoded_key_part_));
  } else {
    if (!pub_key) platform::fatal("toproto: key type <nil> is not supported");
    auto message = crypto::encoding::PubKeyToProto(*pub_key);
    if (!message) platform::fatal(message.error().text());
    auto key = libs::protoio::MarshalDeterministic(*message);
    if (!key) platform::fatal(key.error().text());
    // Field 1, the key, is always written.
    out.reserve(key->size() + 16);
    // Tag byte for field 1, length-delimited: 1 << 3 | 2.
    out.push_back(0x0a);
    AppendVarint(out, key->size());
    platform::Append(out, *key);
  }
  const size_t key_part = out.size();
  // Field 2, the power, only when not 0.
  if (voting_power != 0) {
    // Tag byte for field 2, varint: 2 << 3 | 0.
    out.push_back(0x10);
    AppendVarint(out, static_cast<uint64_t>(voting_power));
  }
  // Always a new buffer, since copies of this record and earlier callers may still hold the old
  // one.
  encoded_ = std::make_shared<const platform::Bytes>(std::move(out));
  encoded_for_key_ = pub_key;
  encoded_for_power_ = voting_power;
  encoded_key_part_ = key_part;
  return encoded_;
}

platform::Result<tendermint::types::Validator> Validator::ToProto() const {
  if (!pub_key) return platform::Error("toproto: key type <nil> is not supported");
  auto key = crypto::encoding::PubKeyToProto(*pub_key);
  if (!key) return key.error();
  tendermint::types::Validator message;
  message.set_address(platform::ToString(address.Bytes()));
  *message.mutable_pub_key() = std::move(*key);
  message.set_voting_power(voting_power);
  message.set_proposer_priority(proposer_priority);
  return message;
}

platform::Result<Validator> ValidatorFromProto(const tendermint::types::Validator& message) {
  auto key = crypto::encoding::PubKeyFromProto(message.pub_key());
  if (!key) return key.error();
  // The address is taken as received, not derived from the key; ValidateBasic is what compares the
  // two.
  return Validator(crypto::Address(platform::AsBytes(message.address())), std::move(*key), message.voting_power(),
                   message.proposer_priority());
}

std::string PubKeyText(const crypto::PubKey* key) {
  if (key == nullptr) return "<nil>";
  // Each key type has its own String, so the concrete type has to be found first.
  if (const auto* k = dynamic_cast<const crypto::ed25519::PubKey*>(key)) return k->String();
  if (const auto* k = dynamic_cast<const crypto::secp256k1::PubKey*>(key)) return k->String();
  if (const auto* k = dynamic_cast<const crypto::sr25519::PubKey*>(key)) return k->String();
  // The hybrid key has no text form of its own; raw key bytes would make the text unreadable.
  return platform::hex::EncodeUpper(key->Bytes());
}

}  // namespace consensus::types
