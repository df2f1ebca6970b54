// platform/random.h — the cryptographically secure random source, replaceable in tests.
#pragma once
#include <span>

#include "platform/result.h"

namespace platform {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Fills `out` completely or fails.
  virtual Result<void> Fill(std::span<uint8_t> out) = 0;
};

// The process's source: getrandom(2) unless a test installed another.
RandomSource& SecureRandom();

// Installs `source` as the process's source until the returned guard is destroyed (tests only).
class ScopedRandomSource {
 public:
  explicit ScopedRandomSource(RandomSource& source);
  ~ScopedRandomSource();
  ScopedRandomSource(const ScopedRandomSource&) = delete;
  ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

 private:
  RandomSource* previous_;
};

}  // namespace platform
