// consensus/types/vote_set_test_keys_test.h — validator sets whose keys accept every signature, for vote-set
// tests that count votes without signing them.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "consensus/crypto/crypto.h"
#include "consensus/types/validator_set.h"
#include "platform/bytes.h"
#include "platform/error.h"

namespace consensus::types::testing {

class AcceptingKey final : public crypto::PubKey {
 public:
  explicit AcceptingKey(uint32_t seed) : bytes_(20, 0x5c) {
    for (int i = 0; i < 4; ++i) bytes_[static_cast<size_t>(i)] = static_cast<uint8_t>(seed >> (24 - 8 * i));
  }

  crypto::Address Address() const override { return crypto::Address(bytes_); }
  platform::Bytes Bytes() const override { return bytes_; }
  bool Equals(const crypto::PubKey& other) const override {
    return other.Type() == Type() && other.Bytes() == bytes_;
  }
  std::string_view Type() const override { return "accepting"; }
  bool VerifySignature(platform::ByteView, platform::ByteView) const override { return true; }
  std::string_view TypeName() const override { return "testing.AcceptingKey"; }

 private:
  platform::Bytes bytes_;
};

// A set of accepting keys with the given powers, in the set's own order (power descending).
inline ValidatorSet AcceptingSet(const std::vector<int64_t>& powers) {
  std::vector<Validator> changes;
  for (size_t i = 0; i < powers.size(); ++i) {
    changes.emplace_back(std::make_shared<const AcceptingKey>(static_cast<uint32_t>(i + 1)), powers[i]);
  }
  ValidatorSet set;
  if (auto updated = set.UpdateWithChangeSet(changes); !updated) platform::fatal(updated.error().text());
  return set;
}

}  // namespace consensus::types::testing
