// Consensus public keys from outside: any bytes read as a protobuf PublicKey. A key that converts comes
// back to the message as it was read (unknown fields dropped, the last case given kept).
#include <string>

#include "consensus/crypto/encoding/encoding.h"
#include "fuzz/fuzz.h"
#include "tendermint/crypto/keys.pb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tendermint::crypto::PublicKey message;
  if (!message.ParseFromArray(data, static_cast<int>(size))) return 0;
  auto key = consensus::crypto::encoding::PubKeyFromProto(message);
  if (!key) {
    fuzz::Check(!key.error().text().empty(), "every refusal says why");
    return 0;
  }
  auto again = consensus::crypto::encoding::PubKeyToProto(**key);
  fuzz::Check(again.has_value(), "a key read from its message converts back");
  message.DiscardUnknownFields();
  fuzz::Check(again->SerializeAsString() == message.SerializeAsString(), "a key converts back to the same message");
  (void)(*key)->Address();
  return 0;
}
