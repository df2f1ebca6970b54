// Hybrid Verify with arbitrary signatures, under one fixed key, chain, purpose and message. Random bytes
// rarely get past the Ed25519 half, so every input of signature size is also checked with its Ed25519 half
// replaced by a valid one: the ML-DSA-65 half alone then decides.
#include <algorithm>

#include "fuzz/fuzz.h"
#include "security/hybrid/signature.h"
#include "security/hybrid/keys_fixture_test.h"

namespace {

namespace hybrid = security::hybrid;

constexpr std::string_view kChainId = "vyr-fuzz-1";
constexpr std::string_view kMessage = "arbitrary signatures over a fixed message";

struct Fixture {
  hybrid::KeyPair key = hybrid::testing::MakeKey(7);  // the key the seed signatures were made with
  platform::Bytes signature;                          // a valid one, for its Ed25519 half
};

const Fixture& Fixed() {
  static const Fixture fixture = [] {
    Fixture f;
    auto signature = hybrid::Sign(f.key.private_key, kChainId, hybrid::kPurposeTransaction, platform::AsBytes(kMessage));
    if (!signature) fuzz::Fail(signature.error().text());
    f.signature = std::move(*signature);
    return f;
  }();
  return fixture;
}

bool Valid(platform::ByteView signature) {
  return hybrid::Verify(Fixed().key.public_key, kChainId, hybrid::kPurposeTransaction, platform::AsBytes(kMessage),
                        signature)
      .has_value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const platform::ByteView input = fuzz::Input(data, size);
  const bool valid = Valid(input);
  if (valid) {
    fuzz::Check(size == hybrid::kSignatureSize && data[0] == hybrid::kVersion, "only a well-formed signature is valid");
    fuzz::Check(std::equal(data + 1, data + 65, Fixed().signature.begin() + 1), "the Ed25519 half is deterministic");
  }
  if (size == hybrid::kSignatureSize) {
    platform::Bytes spliced(data, data + size);
    std::copy_n(Fixed().signature.begin(), 65, spliced.begin());
    const bool pq_valid = Valid(spliced);
    fuzz::Check(!valid || pq_valid, "a valid signature stays valid with the same Ed25519 half");
    if (pq_valid) {
      // The same signature never verifies for another purpose.
      fuzz::Check(!hybrid::Verify(Fixed().key.public_key, kChainId, hybrid::kPurposeConsensusVote,
                                  platform::AsBytes(kMessage), spliced)
                       .has_value(),
                  "a signature binds its purpose");
    }
  }
  return 0;
}
