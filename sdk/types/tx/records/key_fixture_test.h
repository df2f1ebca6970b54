// sdk/types/tx/records/key_fixture_test.h — an account public key for tests that only need a key's identity.
#pragma once
#include <string>
#include <string_view>

#include "cosmos/crypto/hybrid/keys.pb.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/crypto/types/types.h"

namespace sdk::types::tx::records::testing {

// Registered under the hybrid key's record; it verifies a signature equal to its key bytes.
class TestKey final : public codec::types::ProtoValue<cosmos::crypto::hybrid::PubKey>, public crypto::types::PubKey {
 public:
  TestKey() = default;
  explicit TestKey(std::string key) { mutable_record().set_key(std::move(key)); }

  crypto::types::Address Address() const override { return crypto::types::Address(platform::ToBytes(record().key())); }
  platform::Bytes Bytes() const override { return platform::ToBytes(record().key()); }
  bool Equals(const crypto::types::PubKey& other) const override { return other.Bytes() == Bytes(); }
  void Reset() override { mutable_record().Clear(); }
  std::string String() const override { return "TestKey{" + record().key() + "}"; }
  std::string_view Type() const override { return "test"; }
  bool VerifySignature(platform::ByteView, platform::ByteView signature) const override {
    return platform::ToString(signature) == record().key();
  }
};

}  // namespace sdk::types::tx::records::testing
