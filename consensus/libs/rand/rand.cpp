/*
 * Draws unbiased pseudo-random integers from a locked 64-bit Mersenne Twister, with one
 * process-wide instance that repeats a fixed sequence from seed 0 until SeedShared reseeds it.
 */
#include "consensus/libs/rand/rand.h"

#include <array>
#include <limits>

#include "platform/error.h"
#include "platform/random.h"

namespace consensus::libs::rand {

Rand::Rand(int64_t seed) : engine_(static_cast<uint64_t>(seed)) {}

void Rand::Seed(int64_t seed) {
  std::lock_guard lock(mutex_);
  engine_.seed(static_cast<uint64_t>(seed));
}

int64_t Rand::Intn(int64_t n) {
  if (n <= 0) platform::fatal("invalid argument to Intn");
  const uint64_t bound = static_cast<uint64_t>(n);
  // Draws below 2^64 mod n would make the smallest results likelier: skip them.
  const uint64_t threshold = (0 - bound) % bound;
  std::lock_guard lock(mutex_);
  for (;;) {
    const uint64_t draw = engine_();
    if (draw >= threshold) return static_cast<int64_t>(draw % bound);
  }
}

Rand& Shared() {
  // Initialisation of a local static is thread-safe, so the first callers may race.
  static Rand shared(0);
  return shared;
}

void SeedShared() {
  std::array<uint8_t, 8> bytes{};
  if (auto filled = platform::SecureRandom().Fill(bytes); !filled) platform::fatal(filled.error().text());
  uint64_t seed = 0;
  for (const uint8_t byte : bytes) seed = (seed << 8) | byte;
  Shared().Seed(static_cast<int64_t>(seed));
}

int64_t Intn(int64_t n) { return Shared().Intn(n); }

}  // namespace consensus::libs::rand
