// bench/pbkdf2_floor.h — the floor that unlocking a vault cannot go below: the bare key derivation of the vault's
// 600000 iterations, for the benchmarks that measure against it.
#pragma once
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "operator/vault.h"
#include "platform/pbkdf2.h"

namespace bench {

// The passphrase every vault benchmark uses.
inline constexpr std::string_view kPassphrase = "bench passphrase of some length";

// One derivation of a vault key.
inline void DeriveFloorKey() {
  const std::array<uint8_t, 16> salt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::array<uint8_t, 32> key;
  platform::Pbkdf2HmacSha256(platform::AsBytes(kPassphrase), salt, vyrop::kVaultIterations, key);
  benchmark::DoNotOptimize(key);
}

inline void Pbkdf2Floor(benchmark::State& state) {
  for (auto _ : state) DeriveFloorKey();
}

}  // namespace bench
