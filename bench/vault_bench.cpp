// Vault decryption against its floor, the bare key derivation of 600000 iterations it cannot avoid.
#include <benchmark/benchmark.h>

#include <iostream>
#include <string>

#include <fmt/format.h>

#include "bench/best_reporter.h"
#include "bench/pbkdf2_floor.h"
#include "operator/startup.h"
#include "operator/vault.h"

namespace {

// Times opening an encrypted vault and compares it with the bare key derivation. The vault is
// encrypted once before the timed loop, and each opened result is compared with the original
// bytes, so a wrong decryption stops the run with an error. Main prints the ratio of the two best
// times and returns 1 if either is missing.
void VaultDecrypt(benchmark::State& state) {
  // A vault as init writes it: the 4097-byte key envelope.
  platform::Bytes envelope(4097);
  // The cast wraps at 256, so the content repeats 0 to 255 and the last byte, at index 4096, is 0
  // again.
  for (size_t i = 0; i < envelope.size(); ++i) envelope[i] = static_cast<uint8_t>(i);
  auto vault = vyrop::encrypt(envelope, bench::kPassphrase);
  if (!vault) {
    state.SkipWithError(vault.error().text().c_str());
    return;
  }
  for (auto _ : state) {
    auto opened = vyrop::decrypt(*vault, bench::kPassphrase);
    if (!opened || *opened != envelope) {
      state.SkipWithError("vault did not open");
      return;
    }
    benchmark::DoNotOptimize(opened);
  }
}

// The explicit name drops the namespace, so the lookup in main can use plain Pbkdf2Floor.
BENCHMARK(bench::Pbkdf2Floor)->Name("Pbkdf2Floor")->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(VaultDecrypt)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  vyrop::startup();
  benchmark::Initialize(&argc, argv);
  bench::BestReporter reporter(bench::BestReporter::RealSecondsPerIteration);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double floor = reporter.Best("Pbkdf2Floor");
  const double decrypt = reporter.Best("VaultDecrypt");
  if (floor <= 0 || decrypt <= 0) {
    std::cout << "vault decrypt / pbkdf2 floor: not measured" << std::endl;
    return 1;
  }
  // For example, 110 ms over 100 ms gives 1.10x, within the target.
  const double ratio = decrypt / floor;
  std::cout << fmt::format("pbkdf2 floor (600000 iterations): {:.1f} ms; vault decrypt: {:.1f} ms\n", floor * 1e3,
                           decrypt * 1e3)
            << fmt::format("vault decrypt / pbkdf2 floor: {:.2f}x (target <= 1.15x){}", ratio,
                           ratio <= 1.15 ? "" : "  ABOVE TARGET")
            << std::endl;
  return 0;
}
