// Consensus ed25519 verification: the per-signature cost of a batch of N against one-by-one checks.
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/best_reporter.h"
#include "consensus/crypto/ed25519/ed25519.h"
#include "operator/startup.h"
#include "bench/best_reporter.h"
#include "platform/ed25519.h"

namespace {

namespace ed25519 = consensus::crypto::ed25519;

// Single checks all the prepared signatures one after another, while Batch puts the first n of the
// same entries through a batch verifier. Both report how many signatures they processed, and
// main's measure turns that rate into seconds per signature, so that batches of different sizes
// compare directly with single checks. The exit status is 0 only if the batches of 8 and more were
// all measured and each cost less per signature than a single check.
constexpr size_t kMaxEntries = 64;
// These sizes must match the Arg values given to Batch, since main looks each one up by name, as
// in "Batch/16". None may exceed kMaxEntries, because Batch indexes the entries without a bound of
// its own.
constexpr int kSizes[] = {1, 2, 4, 8, 16, 32, 64};

struct Entries {
  // The three vectors run in parallel: index i holds the key, message and signature of one signer.
  std::vector<std::shared_ptr<const consensus::crypto::PubKey>> keys;
  std::vector<platform::Bytes> messages;
  std::vector<platform::Bytes> signatures;
};

// 64 distinct signers, each over a vote-sized message of its own.
const Entries& Signed() {
  static const Entries entries = [] {
    Entries e;
    for (size_t i = 0; i < kMaxEntries; ++i) {
      platform::Bytes seed(32, static_cast<uint8_t>(i + 1));
      const ed25519::PrivKey priv(*platform::ed25519::PrivateKeyFromSeed(seed));
      platform::Bytes message(120, static_cast<uint8_t>(i));
      e.keys.push_back(priv.PubKey());
      e.signatures.push_back(*priv.Sign(message));
      e.messages.push_back(std::move(message));
    }
    return e;
  }();
  return entries;
}

void Single(benchmark::State& state) {
  const Entries& e = Signed();
  for (auto _ : state) {
    for (size_t i = 0; i < kMaxEntries; ++i) {
      if (!e.keys[i]->VerifySignature(e.messages[i], e.signatures[i])) {
        state.SkipWithError("a signature did not verify");
        return;
      }
    }
  }
  // One iteration covers 64 signatures: if it takes 3.2 ms, the rate is 20000 per second, which
  // main's measure turns back into 50 us each.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kMaxEntries));
}

void Batch(benchmark::State& state) {
  const Entries& e = Signed();
  const auto n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    // A fresh verifier for each iteration keeps entries from piling up, and puts its construction
    // and the Add calls into the batch's cost.
    ed25519::BatchVerifier batch;
    for (size_t i = 0; i < n; ++i) {
      if (!batch.Add(e.keys[i], e.messages[i], e.signatures[i])) {
        state.SkipWithError("an entry was refused");
        return;
      }
    }
    if (!batch.Verify().first) {
      state.SkipWithError("the batch did not verify");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

BENCHMARK(Single)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(Batch)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  vyrop::startup();
  benchmark::Initialize(&argc, argv);
  // Seconds per signature.
  bench::BestReporter reporter([](const bench::BestReporter::Run& run) {
    // The library has already divided the count by the CPU time when the reporter sees it. A
    // missing or non-positive rate becomes zero, which BestReporter leaves out.
    const auto items = run.counters.find("items_per_second");
    return items == run.counters.end() || items->second.value <= 0 ? 0.0 : 1.0 / items->second.value;
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double single = reporter.Best("Single");
  if (single <= 0) {
    std::cout << "ed25519 single verification: not measured" << std::endl;
    return 1;
  }
  std::cout << fmt::format("ed25519 single verification: {:.1f} us per signature\n", single * 1e6);
  bool cheaper_from_8 = true;
  for (const int n : kSizes) {
    const double batch = reporter.Best(fmt::format("Batch/{}", n));
    if (batch <= 0) {
      std::cout << fmt::format("batch of {:2}: not measured\n", n);
      // A missing size below 8 is merely printed; from 8 up it counts against the verdict, just as
      // a batch that is not cheaper does.
      cheaper_from_8 = cheaper_from_8 && n < 8;
      continue;
    }
    const bool cheaper = batch < single;
    if (n >= 8 && !cheaper) cheaper_from_8 = false;
    std::cout << fmt::format("batch of {:2}: {:.1f} us per signature, {:.2f}x single{}\n", n, batch * 1e6,
                             batch / single, n >= 8 && !cheaper ? "  NOT CHEAPER" : "");
  }
  std::cout << fmt::format("batches cheaper per signature from 8 entries up: {}", cheaper_from_8 ? "yes" : "no")
            << std::endl;
  return cheaper_from_8 ? 0 : 1;
}
