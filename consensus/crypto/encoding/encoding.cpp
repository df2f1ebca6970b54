/*
 * Converts consensus public keys to the protobuf PublicKey message and back, and writes that
 * message as JSON. Going out, the key's class picks the message case; coming in, the case picks
 * the class, and lengths are checked before a key object is built. Hybrid keys are parsed in both
 * directions, but what is carried is always the original encoding. The JSON path reads the message
 * directly and wraps its case in a small record, whose registered name ends up in the output.
 */
#include "consensus/crypto/encoding/encoding.h"

#include <fmt/format.h>

#include "consensus/crypto/ed25519/ed25519.h"
#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/crypto/secp256k1/secp256k1.h"
#include "security/hybrid/keys.h"

namespace consensus::crypto::encoding {

using platform::Bytes;
using platform::Error;
using platform::Result;
using platform::ToBytes;
using platform::ToString;
using tendermint::crypto::PublicKey;

// Lengths of ed25519 and secp256k1 keys are not checked here: a 31-byte ed25519 key converts, and
// PubKeyFromProto then refuses the result.
Result<PublicKey> PubKeyToProto(const crypto::PubKey& key) {
  // By class, not by Type(): another class may answer the same type name.
  PublicKey message;
  if (const auto* ed = dynamic_cast<const ed25519::PubKey*>(&key)) {
    message.set_ed25519(ToString(ed->Bytes()));
  } else if (const auto* secp = dynamic_cast<const secp256k1::PubKey*>(&key)) {
    message.set_secp256k1(ToString(secp->Bytes()));
  } else if (const auto* pair = dynamic_cast<const hybrid::PubKey*>(&key)) {
    const Bytes bytes = pair->Bytes();
    // Parsed only to find out whether the bytes are well formed; the message takes `bytes` itself,
    // not a re-encoding of the parsed key.
    auto parsed = security::hybrid::ParsePublicKey(bytes);
    if (!parsed) return parsed.error();
    message.set_ed25519_mldsa65(ToString(bytes));
  } else {
    // Type() serves only the error text, so a foreign class that calls itself "ed25519" is
    // reported as unsupported under that name.
    return Error(fmt::format("toproto: key type {} is not supported", key.Type()));
  }
  return message;
}

// The key constructors for ed25519 accept any length, and such a key would later stop the program
// in Address(). The size check therefore has to come before the object is made.
Result<std::shared_ptr<const crypto::PubKey>> PubKeyFromProto(const PublicKey& message) {
  switch (message.sum_case()) {
    case PublicKey::kEd25519:
      // A case that is set but empty lands here with size 0 and gets the size error, not the one
      // for a message with no case.
      if (message.ed25519().size() != ed25519::kPubKeySize) {
        return Error(fmt::format("invalid size for PubKeyEd25519. Got {}, expected {}", message.ed25519().size(),
                                 ed25519::kPubKeySize));
      }
      return std::shared_ptr<const crypto::PubKey>(std::make_shared<ed25519::PubKey>(ToBytes(message.ed25519())));
    case PublicKey::kSecp256K1:
      if (message.secp256k1().size() != secp256k1::kPubKeySize) {
        return Error(fmt::format("invalid size for PubKeySecp256k1. Got {}, expected {}", message.secp256k1().size(),
                                 secp256k1::kPubKeySize));
      }
      return std::shared_ptr<const crypto::PubKey>(std::make_shared<secp256k1::PubKey>(ToBytes(message.secp256k1())));
    case PublicKey::kEd25519Mldsa65: {
      const Bytes bytes = ToBytes(message.ed25519_mldsa65());
      auto parsed = security::hybrid::ParsePublicKey(bytes);
      if (!parsed) return parsed.error();
      return std::shared_ptr<const crypto::PubKey>(std::make_shared<hybrid::PubKey>(bytes));
    }
    // Leaves the switch for the shared error below, which also catches a case value that none of
    // the labels name.
    case PublicKey::SUM_NOT_SET:
      break;
  }
  return Error("fromproto: key type <nil> is not supported");
}

void RegisterJsonNames() {
  libs::json::RegisterType<PublicKey_Ed25519Mldsa65>("tendermint.crypto.PublicKey_Ed25519Mldsa65");
  libs::json::RegisterType<PublicKey>("tendermint.crypto.PublicKey");
  libs::json::RegisterType<PublicKey_Ed25519>("tendermint.crypto.PublicKey_Ed25519");
  libs::json::RegisterType<PublicKey_Secp256K1>("tendermint.crypto.PublicKey_Secp256K1");
}

}  // namespace consensus::crypto::encoding

namespace consensus::libs::json {

// Builds only the inner object; the type and value wrapper around the whole message is added by
// the caller's Marshal. No length is checked, so bytes 01 02 in the ed25519 case give
// {"sum":{"type":"tendermint.crypto.PublicKey_Ed25519","value":{"ed25519":"AQI="}}}.
platform::Result<std::string> Marshaler<tendermint::crypto::PublicKey>::MarshalJSON(
    const tendermint::crypto::PublicKey& message) {
  namespace encoding = crypto::encoding;
  auto sum = [&]() -> platform::Result<std::string> {
    switch (message.sum_case()) {
      case tendermint::crypto::PublicKey::kEd25519:
        return Marshal(encoding::PublicKey_Ed25519{platform::ToBytes(message.ed25519())});
      case tendermint::crypto::PublicKey::kSecp256K1:
        return Marshal(encoding::PublicKey_Secp256K1{platform::ToBytes(message.secp256k1())});
      case tendermint::crypto::PublicKey::kEd25519Mldsa65:
        return Marshal(encoding::PublicKey_Ed25519Mldsa65{platform::ToBytes(message.ed25519_mldsa65())});
      case tendermint::crypto::PublicKey::SUM_NOT_SET:
        break;
    }
    // The JSON literal null, not a quoted string: it is pasted unchanged after "sum".
    return std::string("null");
  }();
  if (!sum) return sum.error();
  return "{\"sum\":" + *sum + "}";
}

}  // namespace consensus::libs::json
