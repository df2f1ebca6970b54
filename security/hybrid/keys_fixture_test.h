// Deterministic key material for the hybrid tests.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/random.h"
#include "security/hybrid/keys.h"

namespace security::hybrid::testing {

// Bytes counting up from a start value; optionally fails from the n-th call on.
class CountingRandom final : public platform::RandomSource {
 public:
  explicit CountingRandom(uint8_t start, int fail_from_call = -1) : next_(start), fail_from_(fail_from_call) {}
  platform::Result<void> Fill(std::span<uint8_t> out) override {
    if (fail_from_ >= 0 && calls_++ >= fail_from_) return platform::Error("getrandom: no entropy");
    for (auto& b : out) b = next_++;
    return platform::Ok();
  }

 private:
  uint8_t next_;
  int fail_from_;
  int calls_ = 0;
};

inline KeyPair MakeKey(uint8_t start) {
  CountingRandom random(start);
  auto pair = GenerateKey(random);
  if (!pair) platform::fatal(pair.error().text());
  return std::move(*pair);
}

}  // namespace security::hybrid::testing
