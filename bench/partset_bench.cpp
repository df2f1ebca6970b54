// Cutting data into a part set (the parts, their leaf hashes, the tree and every proof) against its floor:
// one SHA-256 pass over the same bytes, measured in the same run.
#include <benchmark/benchmark.h>

#include <openssl/sha.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "bench/best_reporter.h"
#include "consensus/types/part_set.h"
#include "platform/bytes.h"

namespace {

// Times the building of a part set over pseudo-random data and, for each size, one plain SHA-256
// pass over identical bytes. Main registers the pairs, runs them through a shared reporter, then
// looks the results up by name and prints their ratio. An unmeasured size makes the exit status 1,
// while a ratio above the target changes just the printed text.
constexpr int64_t kMiB = 1 << 20;
constexpr int64_t kSizes[] = {1 * kMiB, 4 * kMiB, 21 * kMiB};
constexpr double kTarget = 1.05;

std::shared_ptr<const platform::Bytes> Data(int64_t size) {
  auto data = std::make_shared<platform::Bytes>(static_cast<size_t>(size));
  // The fixed seed gives the same bytes on each call, so both benchmarks hash identical input. The
  // arithmetic wraps modulo 2^32.
  uint32_t x = 1;
  for (auto& byte : *data) {
    x = x * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat quickly. The first
    // step gives x = 1015568748, whose top byte is 60.
    byte = static_cast<uint8_t>(x >> 24);
  }
  return data;
}

void PartSetFromData(benchmark::State& state) {
  const auto data = Data(state.range(0));
  for (auto _ : state) {
    auto set = consensus::types::NewPartSetFromData(data, consensus::types::kBlockPartSizeBytes);
    benchmark::DoNotOptimize(set);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Sha256Floor(benchmark::State& state) {
  const auto data = Data(state.range(0));
  unsigned char digest[SHA256_DIGEST_LENGTH];
  for (auto _ : state) {
    SHA256(data->data(), data->size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

int main(int argc, char** argv) {
  // Each size's floor runs right before its part set, so both see the same load on the machine.
  for (int64_t size : kSizes) {
    benchmark::RegisterBenchmark("Sha256Floor", Sha256Floor)->Arg(size)->Unit(benchmark::kMillisecond)->Repetitions(5);
    benchmark::RegisterBenchmark("PartSetFromData", PartSetFromData)->Arg(size)->Unit(benchmark::kMillisecond)->Repetitions(5);
  }
  benchmark::Initialize(&argc, argv);
  bench::BestReporter reporter(bench::BestReporter::CpuSecondsPerIteration);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bool measured = true;
  for (int64_t size : kSizes) {
    // The key is the registered name plus its argument, such as Sha256Floor/1048576, so a renamed
    // benchmark must be renamed here too.
    const double floor = reporter.Best(fmt::format("Sha256Floor/{}", size));
    const double parts = reporter.Best(fmt::format("PartSetFromData/{}", size));
    if (floor <= 0 || parts <= 0) {
      std::cout << fmt::format("part set of {} MiB / sha-256 floor: not measured", size / kMiB) << std::endl;
      measured = false;
      continue;
    }
    // The check above keeps a zero floor out of this division. For example, 5.2 ms over 5.0 ms
    // gives 1.04 and meets the target.
    const double ratio = parts / floor;
    std::cout << fmt::format("part set from {} MiB: {:.3f} ms; sha-256 over the same bytes: {:.3f} ms; "
                             "ratio {:.3f}x (target <= {:.2f}x){}",
                             size / kMiB, parts * 1e3, floor * 1e3, ratio, kTarget, ratio <= kTarget ? "" : "  ABOVE TARGET")
              << std::endl;
  }
  return measured ? 0 : 1;
}
