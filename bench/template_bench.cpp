// Parsing both configuration templates, as every run's start-up does, against a plain scan of the same
// bytes and against the key derivation that bounds every prepare run from below.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <string>

#include <fmt/format.h>

#include "bench/best_reporter.h"
#include "consensus/config/toml.h"
#include "operator/vault.h"
#include "platform/pbkdf2.h"
#include "platform/text_template.h"
#include "sdk/server/config/toml.h"

namespace {

// Measures how long parsing the two configuration templates takes and sets it beside two
// yardsticks: a single pass over the same text and one vault key derivation. The three benchmarks
// register themselves statically, and main reads their results back by name. It prints the ratios
// without judging them, so the exit status is 1 just when a figure is missing.
void ParseBothTemplates(benchmark::State& state) {
  const std::string_view functions[] = {consensus::config::kStringsJoin};
  for (auto _ : state) {
    auto app = platform::text_template::Parse(sdk::server::config::kAppConfigTemplateName,
                                              sdk::server::config::kAppConfigTemplate);
    auto node = platform::text_template::Parse(consensus::config::kConfigTemplateName,
                                               consensus::config::kConfigTemplate, functions);
    // A template that fails to parse ends the benchmark with an error, so the time of a failed
    // parse is never taken for a result.
    if (!app || !node) {
      state.SkipWithError("a template does not parse");
      return;
    }
    benchmark::DoNotOptimize(app);
    benchmark::DoNotOptimize(node);
  }
}

// Reading every byte once: the least any checker of these texts costs.
void PlainScan(benchmark::State& state) {
  for (auto _ : state) {
    // The count gives the scan a result that depends on each byte. If it were not used after the
    // loop, the compiler could drop the scan.
    size_t braces = 0;
    for (const std::string_view text : {sdk::server::config::kAppConfigTemplate, consensus::config::kConfigTemplate}) {
      benchmark::DoNotOptimize(text.data());
      braces += static_cast<size_t>(std::count(text.begin(), text.end(), '{'));
    }
    benchmark::DoNotOptimize(braces);
  }
}

void Pbkdf2Floor(benchmark::State& state) {
  constexpr std::string_view kPassphrase = "bench passphrase of some length";
  const std::array<uint8_t, 16> salt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // The 32 bytes are exactly one SHA-256 output block, so PBKDF2 runs its iterations once. A
  // longer key would need a second block and double the floor.
  std::array<uint8_t, 32> key;
  for (auto _ : state) {
    platform::Pbkdf2HmacSha256(platform::AsBytes(kPassphrase), salt, vyrop::kVaultIterations, key);
    benchmark::DoNotOptimize(key);
  }
}

BENCHMARK(ParseBothTemplates)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(PlainScan)->Unit(benchmark::kMicrosecond)->Repetitions(5);
// The fixed count replaces the library's search for a suitable one, which keeps this slow
// benchmark to 3 x 3 = 9 timed derivations.
BENCHMARK(Pbkdf2Floor)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::BestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double parse = reporter.Best("ParseBothTemplates");
  const double scan = reporter.Best("PlainScan");
  const double floor = reporter.Best("Pbkdf2Floor");
  // Both scan and floor are divisors below, so a single missing figure ends the report.
  if (parse <= 0 || scan <= 0 || floor <= 0) {
    std::cout << "template parse: not measured" << std::endl;
    return 1;
  }
  const size_t bytes = sdk::server::config::kAppConfigTemplate.size() + consensus::config::kConfigTemplate.size();
  // Results are in seconds and scaled for printing. A parse of 200 us against a floor of 100 ms
  // shows as 0.00200, or 0.200% of the floor.
  std::cout << fmt::format("parse of both templates ({} bytes): {:.1f} us; plain scan of the same bytes: {:.2f} us\n",
                           bytes, parse * 1e6, scan * 1e6)
            << fmt::format("template parse / plain scan: {:.0f}x\n", parse / scan)
            << fmt::format("template parse / pbkdf2 floor of prepare: {:.5f} ({:.3f}% of the floor)", parse / floor,
                           100 * parse / floor)
            << std::endl;
  return 0;
}
