// Validator-set hashing against its floor, the Merkle root of the same SimpleValidator bytes encoded
// beforehand, measured in the same run; and change sets of 1% and 50% of a large set (figures only).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/best_reporter.h"
#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/crypto/merkle/tree.h"
#include "consensus/types/validator_set.h"
#include "operator/startup.h"
#include "platform/bytes.h"
#include "platform/error.h"

namespace {

using consensus::types::Validator;
using consensus::types::ValidatorSet;

// Measures hashing a validator set against the bare Merkle root of its validators' encoded bytes,
// and also times a first hash and the application of change sets. The sets are built from one
// shared pool of generated keys, so key generation is paid once, before the benchmarks run. Main
// registers the runs, then reads the results by name and argument. The exit status depends on
// whether the hash and floor pairs were measured, and the other figures are printed when present.
constexpr int64_t kHashSizes[] = {100, 10000};
constexpr int64_t kLargeSet = 10000;
constexpr int64_t kChangePercents[] = {1, 50};

// Hybrid keys, made once: enough for the largest set and the newcomers of the largest change set.
const std::vector<std::shared_ptr<const consensus::crypto::PubKey>>& Keys() {
  static const auto keys = [] {
    std::vector<std::shared_ptr<const consensus::crypto::PubKey>> out;
    // Makes 10000 + 2500 = 12500 keys. The largest change set, 50%, takes 1250 newcomers from
    // index 10000 on, so the pool covers it with room to spare.
    for (int64_t i = 0; i < kLargeSet + kLargeSet / 4; ++i) {
      auto key = consensus::crypto::hybrid::GenerateKey();
      if (!key) platform::fatal(key.error().text());
      out.push_back(key->PubKey());
    }
    return out;
  }();
  return keys;
}

ValidatorSet MakeSet(int64_t n) {
  std::vector<Validator> changes;
  // n must not exceed the size of the key pool, because the index is not checked. The powers cycle
  // through 1000 to 1096.
  for (int64_t i = 0; i < n; ++i) changes.emplace_back(Keys()[static_cast<size_t>(i)], 1000 + i % 97);
  ValidatorSet set;
  if (auto updated = set.UpdateWithChangeSet(changes); !updated) platform::fatal(updated.error().text());
  set.IncrementProposerPriority(1);
  return set;
}

void LeavesFloor(benchmark::State& state) {
  const ValidatorSet set = MakeSet(state.range(0));
  std::vector<platform::Bytes> leaves;
  // The leaves come from the finished set and not from the key pool, so they follow the set's own
  // order. Encoding them here leaves just the tree in the timed loop.
  for (const auto& v : set.Validators()) leaves.push_back(v->Bytes());
  for (auto _ : state) {
    auto root = consensus::crypto::merkle::HashFromByteSlices(std::span<const platform::Bytes>(leaves));
    benchmark::DoNotOptimize(root);
  }
}

void SetHash(benchmark::State& state) {
  const ValidatorSet set = MakeSet(state.range(0));
  (void)set.Hash();  // the keys' encodings are remembered from here on
  for (auto _ : state) {
    auto root = set.Hash();
    benchmark::DoNotOptimize(root);
  }
}

// A set read fresh each time: every hybrid key is parsed once more.
void SetHashFirstTime(benchmark::State& state) {
  const ValidatorSet set = MakeSet(state.range(0));
  for (auto _ : state) {
    // Copying and rebuilding the validators happen with the clock stopped, so the time is that of
    // the hash alone.
    state.PauseTiming();
    ValidatorSet copy = set.Copy();
    // Each validator is replaced by one constructed from the same address, key and power, so
    // nothing an earlier hash left in the old object is carried over. The key object itself is
    // still shared.
    for (const auto& v : copy.Validators()) *v = Validator(v->address, v->pub_key, v->voting_power, 0);
    state.ResumeTiming();
    auto root = copy.Hash();
    benchmark::DoNotOptimize(root);
  }
}

// Half power changes, a quarter removals, a quarter newcomers.
void ChangeSet(benchmark::State& state) {
  const ValidatorSet set = MakeSet(kLargeSet);
  // The argument is a percentage: 1 gives k = 100, split into 50 power changes, 25 removals and 25
  // newcomers, and 50 gives 5000, split into 2500, 1250 and 1250.
  const int64_t k = kLargeSet * state.range(0) / 100;
  std::vector<Validator> changes;
  for (int64_t i = 0; i < k / 2; ++i) {
    const auto& v = *set.Validators()[static_cast<size_t>(i)];
    changes.emplace_back(v.pub_key, v.voting_power + 1);
  }
  // Power 0 stands for removal. The range starts where the power changes stopped, so no validator
  // is named twice in one change set.
  for (int64_t i = k / 2; i < k / 2 + k / 4; ++i) changes.emplace_back(set.Validators()[static_cast<size_t>(i)]->pub_key, 0);
  // Newcomers take whatever the two integer divisions left, so the three groups always add up to
  // k. Their keys start at kLargeSet because MakeSet used the ones before it.
  for (int64_t i = 0; i < k - k / 2 - k / 4; ++i) changes.emplace_back(Keys()[static_cast<size_t>(kLargeSet + i)], 500);
  for (auto _ : state) {
    state.PauseTiming();
    // The update modifies the set, so each round needs a new copy. On a reused one, the second
    // round would try to remove validators that are already gone.
    ValidatorSet copy = set.Copy();
    state.ResumeTiming();
    auto updated = copy.UpdateWithChangeSet(changes);
    if (!updated) state.SkipWithError(updated.error().text().c_str());
    benchmark::DoNotOptimize(copy);
  }
}

}  // namespace

int main(int argc, char** argv) {
  vyrop::startup();
  (void)Keys();
  for (int64_t n : kHashSizes) {
    // Each floor is registered right before the hash of the same size, which keeps the two runs
    // close together in time.
    benchmark::RegisterBenchmark("LeavesFloor", LeavesFloor)->Arg(n)->Unit(benchmark::kMicrosecond)->Repetitions(5);
    benchmark::RegisterBenchmark("SetHash", SetHash)->Arg(n)->Unit(benchmark::kMicrosecond)->Repetitions(5);
  }
  benchmark::RegisterBenchmark("SetHashFirstTime", SetHashFirstTime)->Arg(kLargeSet)->Unit(benchmark::kMillisecond);
  for (int64_t percent : kChangePercents) {
    benchmark::RegisterBenchmark("ChangeSet", ChangeSet)->Arg(percent)->Unit(benchmark::kMillisecond)->Repetitions(3);
  }
  benchmark::Initialize(&argc, argv);
  bench::BestReporter reporter(bench::BestReporter::CpuSecondsPerIteration);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bool measured = true;
  for (int64_t n : kHashSizes) {
    const double floor = reporter.Best(fmt::format("LeavesFloor/{}", n));
    const double hash = reporter.Best(fmt::format("SetHash/{}", n));
    // Guards the division below and marks the run as failed, but goes on so that the other size is
    // still reported.
    if (floor <= 0 || hash <= 0) {
      std::cout << fmt::format("validator set hash of {}: not measured", n) << std::endl;
      measured = false;
      continue;
    }
    // With a floor of 200 us, a hash of 280 us gives 1.40x and meets the target. A ratio above 1.5
    // adds a note to the line and leaves the exit status alone.
    const double ratio = hash / floor;
    std::cout << fmt::format("validator set hash of {} hybrid validators: {:.1f} us; merkle root of the encoded "
                             "bytes: {:.1f} us; ratio {:.2f}x (target <= 1.50x){}",
                             n, hash * 1e6, floor * 1e6, ratio, ratio <= 1.5 ? "" : "  ABOVE TARGET")
              << std::endl;
  }
  const double first = reporter.Best(fmt::format("SetHashFirstTime/{}", kLargeSet));
  // This figure has no floor to compare with, so its absence is passed over silently.
  if (first > 0) std::cout << fmt::format("first hash of {} hybrid validators (keys parsed): {:.1f} ms", kLargeSet, first * 1e3) << std::endl;
  for (int64_t percent : kChangePercents) {
    const double t = reporter.Best(fmt::format("ChangeSet/{}", percent));
    if (t > 0) {
      std::cout << fmt::format("change set of {}% of {} validators: {:.2f} ms", percent, kLargeSet, t * 1e3) << std::endl;
    }
  }
  return measured ? 0 : 1;
}
