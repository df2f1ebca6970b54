// consensus/libs/rand/rand.h — the consensus layer's shared, lock-guarded pseudo-random source.
#pragma once
#include <cstdint>
#include <mutex>
#include <random>

namespace consensus::libs::rand {

// A non-cryptographic generator behind a lock, so that any thread may draw from it.
class Rand {
 public:
  explicit Rand(int64_t seed);
  Rand(const Rand&) = delete;
  Rand& operator=(const Rand&) = delete;

  // Restarts the generator from `seed`.
  void Seed(int64_t seed);

  // A uniformly drawn integer in [0, n); n <= 0 stops the program.
  int64_t Intn(int64_t n);

 private:
  std::mutex mutex_;
  std::mt19937_64 engine_;
};

// The process-wide instance.
Rand& Shared();

// Seeds the process-wide instance from eight bytes of the secure random source, first byte most
// significant; a failing source stops the program. Run once at start-up.
void SeedShared();

// Intn of the process-wide instance.
int64_t Intn(int64_t n);

}  // namespace consensus::libs::rand
