// The Merkle root of n 32-byte items against its floor: one SHA-256 over a buffer of the 3n - 2 blocks the
// tree hashes (one per leaf, two per inner node), measured in the same run.
#include <benchmark/benchmark.h>

#include <openssl/sha.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/best_reporter.h"
#include "consensus/crypto/merkle/tree.h"
#include "platform/bytes.h"

namespace {

constexpr int64_t kSizes[] = {1000, 10000, 100000};

std::vector<platform::Bytes> Items(int64_t n) {
  std::vector<platform::Bytes> items(static_cast<size_t>(n), platform::Bytes(32));
  uint32_t x = 1;
  for (auto& item : items) {
    for (auto& byte : item) {
      x = x * 1664525u + 1013904223u;
      byte = static_cast<uint8_t>(x >> 24);
    }
  }
  return items;
}

void MerkleRoot(benchmark::State& state) {
  const auto items = Items(state.range(0));
  for (auto _ : state) {
    auto root = consensus::crypto::merkle::HashFromByteSlices(items);
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (3 * state.range(0) - 2) * 64);
}

void Sha256Floor(benchmark::State& state) {
  const std::vector<uint8_t> buffer(static_cast<size_t>(3 * state.range(0) - 2) * 64, 0x5a);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  for (auto _ : state) {
    SHA256(buffer.data(), buffer.size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}

}  // namespace

int main(int argc, char** argv) {
  // Each size's floor runs right before its tree, so both see the same load on the machine.
  for (int64_t n : kSizes) {
    benchmark::RegisterBenchmark("Sha256Floor", Sha256Floor)->Arg(n)->Unit(benchmark::kMicrosecond)->Repetitions(5);
    benchmark::RegisterBenchmark("MerkleRoot", MerkleRoot)->Arg(n)->Unit(benchmark::kMicrosecond)->Repetitions(5);
  }
  benchmark::Initialize(&argc, argv);
  bench::BestReporter reporter(bench::BestReporter::CpuSecondsPerIteration);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bool measured = true;
  for (int64_t n : kSizes) {
    const double floor = reporter.Best(fmt::format("Sha256Floor/{}", n));
    const double merkle = reporter.Best(fmt::format("MerkleRoot/{}", n));
    if (floor <= 0 || merkle <= 0) {
      std::cout << fmt::format("merkle root of {} items / sha-256 floor: not measured", n) << std::endl;
      measured = false;
      continue;
    }
    // Throughput ratio: the floor's time over the tree's, for the same number of blocks.
    const double ratio = floor / merkle;
    std::cout << fmt::format("merkle root of {} items: {:.1f} us; sha-256 over {} blocks: {:.1f} us; "
                             "throughput ratio {:.2f}x (target >= 0.80x){}",
                             n, merkle * 1e6, 3 * n - 2, floor * 1e6, ratio, ratio >= 0.8 ? "" : "  BELOW TARGET")
              << std::endl;
  }
  return measured ? 0 : 1;
}
