// ML-DSA-65 and the hybrid scheme on top of it: key generation, signing and verification, on the vector code
// and on the portable code, with the Keccak permutations underneath. The summary gives cycles per
// operation next to the FIPS 204 reference implementations' figures on this machine class.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <string>

#include <fmt/format.h>

#include "bench/best_reporter.h"
#include "platform/keccak.h"
#include "platform/mldsa65.h"
#include "security/hybrid/keys.h"
#include "security/hybrid/signature.h"

namespace {

using namespace platform;

const std::array<uint8_t, mldsa65::kSeedBytes> kSeed = {42};
const Bytes kMessage(200, 'm');  // about the size of a transaction's sign bytes
const Bytes kContext = ToBytes("Talvoren/hybrid/v1");

// Runs the benchmark body with the vector code, Keccak's included, on (argument 1) or off (argument 0).
class CodePath {
 public:
  explicit CodePath(const benchmark::State& state)
      : previous_(mldsa65::detail::SetVectorCode(state.range(0) != 0)),
        previous_keccak_(keccak::detail::SetFourWay(state.range(0) != 0 ? keccak::FourWay::kAvx512
                                                                          : keccak::FourWay::kPortable)) {}
  ~CodePath() {
    mldsa65::detail::SetVectorCode(previous_);
    keccak::detail::SetFourWay(previous_keccak_);
  }

 private:
  bool previous_;
  keccak::FourWay previous_keccak_;
};

void KeccakPermute(benchmark::State& state) {
  keccak::State s{};
  for (auto _ : state) {
    keccak::Permute(s);
    benchmark::DoNotOptimize(s);
  }
}

void KeccakPermute4(benchmark::State& state) {
  keccak::State a{}, b{}, c{}, d{};
  for (auto _ : state) {
    keccak::Permute4(a, b, c, d);
    benchmark::DoNotOptimize(a);
  }
}

void MlDsa65KeyGen(benchmark::State& state) {
  const CodePath path(state);
  auto seed = kSeed;
  for (auto _ : state) {
    ++seed[1];
    benchmark::DoNotOptimize(mldsa65::GenerateKey(seed));
  }
}

void MlDsa65Sign(benchmark::State& state) {
  const CodePath path(state);
  const auto pair = mldsa65::GenerateKey(kSeed);
  std::array<uint8_t, mldsa65::kRandomBytes> rnd{};
  uint64_t n = 0;
  for (auto _ : state) {
    // A new rnd each time: the number of rejection rounds varies, so this averages over many.
    ++n;
    std::memcpy(rnd.data(), &n, sizeof(n));
    benchmark::DoNotOptimize(pair.private_key.SignWithRandom(kMessage, kContext, rnd));
  }
}

void MlDsa65Verify(benchmark::State& state) {
  const CodePath path(state);
  const auto pair = mldsa65::GenerateKey(kSeed);
  const Bytes sig = *pair.private_key.Sign(kMessage, kContext);
  for (auto _ : state) benchmark::DoNotOptimize(pair.public_key.Verify(kMessage, kContext, sig));
}

const security::hybrid::KeyPair& HybridKey() {
  static const auto pair = *security::hybrid::GenerateKey(SecureRandom());
  return pair;
}

void HybridSign(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(security::hybrid::Sign(HybridKey().private_key, "vyr-lab-test-1", "transaction", kMessage));
  }
}

void HybridVerify(benchmark::State& state) {
  const Bytes sig = *security::hybrid::Sign(HybridKey().private_key, "vyr-lab-test-1", "transaction", kMessage);
  for (auto _ : state) {
    benchmark::DoNotOptimize(security::hybrid::Verify(HybridKey().public_key, "vyr-lab-test-1", "transaction", kMessage, sig));
  }
}

void HybridParsePrivate(benchmark::State& state) {
  const Bytes envelope = *HybridKey().private_key.MarshalPrivate();
  for (auto _ : state) benchmark::DoNotOptimize(security::hybrid::ParsePrivate(envelope));
}

void HybridGenerateKey(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(security::hybrid::GenerateKey(SecureRandom()));
}

BENCHMARK(KeccakPermute)->Repetitions(3);
BENCHMARK(KeccakPermute4)->Repetitions(3);
BENCHMARK(MlDsa65KeyGen)->Arg(1)->Arg(0)->Repetitions(3);
BENCHMARK(MlDsa65Sign)->Arg(1)->Arg(0)->MinTime(1.0)->Repetitions(3);
BENCHMARK(MlDsa65Verify)->Arg(1)->Arg(0)->Repetitions(3);
BENCHMARK(HybridGenerateKey)->Repetitions(3);
BENCHMARK(HybridSign)->MinTime(1.0)->Repetitions(3);
BENCHMARK(HybridVerify)->Repetitions(3);
BENCHMARK(HybridParsePrivate)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  security::hybrid::CompileChainIdRule();
  benchmark::Initialize(&argc, argv);
  bench::BestReporter reporter;  // CPU time: less hurt by a busy machine
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double hz = benchmark::CPUInfo::Get().cycles_per_second;
  auto kcycles = [&](const std::string& name) { return reporter.Best(name) * hz / 1e3; };
  auto micros = [&](const std::string& name) { return reporter.Best(name) * 1e6; };
  std::cout << fmt::format("cycles of CPU time at {:.2f} GHz (fastest of 3 repetitions)\n", hz / 1e9)
            << fmt::format("ML-DSA-65 keygen / sign / verify, vector code:   {:.0f}k / {:.0f}k / {:.0f}k cycles"
                           " (AVX2 reference about 145k / 329k / 151k)\n",
                           kcycles("MlDsa65KeyGen/1"), kcycles("MlDsa65Sign/1"),
                           kcycles("MlDsa65Verify/1"))
            << fmt::format("ML-DSA-65 keygen / sign / verify, portable code: {:.0f}k / {:.0f}k / {:.0f}k cycles"
                           " (portable reference about 570k / 2100k / 595k)\n",
                           kcycles("MlDsa65KeyGen/0"), kcycles("MlDsa65Sign/0"),
                           kcycles("MlDsa65Verify/0"))
            << fmt::format("hybrid GenerateKey / Sign / Verify / ParsePrivate: {:.0f} / {:.0f} / {:.0f} / {:.0f} us"
                           " ({:.0f}k / {:.0f}k / {:.0f}k / {:.0f}k cycles)\n",
                           micros("HybridGenerateKey"), micros("HybridSign"), micros("HybridVerify"),
                           micros("HybridParsePrivate"), kcycles("HybridGenerateKey"),
                           kcycles("HybridSign"), kcycles("HybridVerify"),
                           kcycles("HybridParsePrivate"))
            << fmt::format("Keccak-f[1600] one / four at once: {:.0f} / {:.0f} cycles", kcycles("KeccakPermute") * 1e3,
                           kcycles("KeccakPermute4") * 1e3)
            << std::endl;
  return 0;
}
