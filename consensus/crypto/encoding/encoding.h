// consensus/crypto/encoding/encoding.h — consensus public keys to and from their protobuf form,
// tendermint.crypto.PublicKey: one case per key type (ed25519, secp256k1, the hybrid key).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "consensus/crypto/crypto.h"
#include "consensus/libs/json/json.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "tendermint/crypto/keys.pb.h"

namespace consensus::crypto::encoding {

// The message's cases as records holding the bytes, for the amino-style JSON registry.
struct PublicKey_Ed25519 {
  static constexpr std::string_view kTypeName = "crypto.PublicKey_Ed25519";
  platform::Bytes ed25519;
  static auto JsonFields() { return std::tuple{libs::json::Field("ed25519", &PublicKey_Ed25519::ed25519)}; }
};
struct PublicKey_Secp256K1 {
  static constexpr std::string_view kTypeName = "crypto.PublicKey_Secp256K1";
  platform::Bytes secp256k1;
  static auto JsonFields() { return std::tuple{libs::json::Field("secp256k1", &PublicKey_Secp256K1::secp256k1)}; }
};
struct PublicKey_Ed25519Mldsa65 {
  static constexpr std::string_view kTypeName = "crypto.PublicKey_Ed25519Mldsa65";
  platform::Bytes ed25519_mldsa65;
  static auto JsonFields() {
    return std::tuple{libs::json::Field("ed25519_mldsa65", &PublicKey_Ed25519Mldsa65::ed25519_mldsa65)};
  }
};

// The protobuf form of an ed25519, secp256k1 or hybrid key, chosen by the key's class. The bytes are
// copied as they are, except that a hybrid key must parse (its parse error is returned unchanged).
// Any other key: "toproto: key type <Type()> is not supported".
platform::Result<tendermint::crypto::PublicKey> PubKeyToProto(const crypto::PubKey& key);

// The key a message holds, with its own copy of the bytes. Errors: "invalid size for PubKeyEd25519. Got
// N, expected 32", "invalid size for PubKeySecp256k1. Got N, expected 33", the hybrid parse error,
// and "fromproto: key type <nil> is not supported" when no case is chosen.
platform::Result<std::shared_ptr<const crypto::PubKey>> PubKeyFromProto(const tendermint::crypto::PublicKey& message);

// Registers, in this order, the hybrid case record, the message and the ed25519 and secp256k1 case
// records with the amino-style JSON registry; part of start-up.
void RegisterJsonNames();

}  // namespace consensus::crypto::encoding

namespace consensus::libs::json {

// The message as {"sum": its case record behind the interface rule}, "sum" being null with no case.
template <>
struct Marshaler<tendermint::crypto::PublicKey> {
  static platform::Result<std::string> MarshalJSON(const tendermint::crypto::PublicKey& message);
};

}  // namespace consensus::libs::json
