// ML-DSA-65 and the hybrid scheme on top of it: key generation, signing and verification, on the vector code
// and on the portable code, with the Keccak permutations underneath; and the Ed25519 half of hybrid
// verification against libsodium's verification of the same signatures. The summary gives what this run
// measured, nothing else.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <array>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/best_reporter.h"
#include "platform/ed25519.h"
#include "platform/keccak.h"
#include "platform/mldsa65.h"
#include "security/hybrid/keys.h"
#include "security/hybrid/signature.h"
#include "security/startup.h"

namespace {

using namespace platform;

// Each benchmark times one operation, and main turns the fastest repetition into cycles or
// microseconds by looking up its name in BestReporter. The ML-DSA-65 benchmarks take an argument
// that CodePath uses to choose the implementation for the length of the body; the others run with
// whatever setting is in force. The two Ed25519 benchmarks share one set of prepared signatures,
// so their quotient compares the verifiers alone. main needs those two and HybridVerify to have
// been measured, or it returns 1.
const std::array<uint8_t, mldsa65::kSeedBytes> kSeed = {42};
const Bytes kMessage(200, 'm');  // about the size of a transaction's sign bytes
const Bytes kContext = ToBytes("Talvoren/hybrid/v1");

// Runs the benchmark body with the vector code, Keccak's included, on (argument 1) or off (argument 0).
class CodePath {
 public:
  // Each setter hands back the setting it replaces, which is kept for the destructor. The
  // constructor reads range(0), so only benchmarks registered with an Arg can use this class.
  explicit CodePath(const benchmark::State& state)
      : previous_(mldsa65::detail::SetVectorCode(state.range(0) != 0)),
        previous_keccak_(keccak::detail::SetFourWay(state.range(0) != 0 ? keccak::FourWay::kAvx512
                                                                          : keccak::FourWay::kPortable)) {}
  // Restoring both settings keeps a portable run from carrying over into later benchmarks such as
  // HybridSign, which set no code path themselves.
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

// One iteration permutes four states, so the figure in the summary is for all four together, not
// for each.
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
    // A different seed for each key: the first byte stays 42 while the second counts up and wraps
    // from 255 to 0, so 256 seeds take turns.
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
    // The counter fills the first eight bytes of rnd and the rest stay zero. It starts again at 1
    // whenever the function is entered, so the vector and portable runs walk through the same
    // sequence of values.
    std::memcpy(rnd.data(), &n, sizeof(n));
    benchmark::DoNotOptimize(pair.private_key.SignWithRandom(kMessage, kContext, rnd));
  }
}

void MlDsa65Verify(benchmark::State& state) {
  const CodePath path(state);
  // The key pair and the signature are made before the loop, so only Verify is timed.
  const auto pair = mldsa65::GenerateKey(kSeed);
  const Bytes sig = *pair.private_key.Sign(kMessage, kContext);
  for (auto _ : state) benchmark::DoNotOptimize(pair.public_key.Verify(kMessage, kContext, sig));
}

// The pair is generated on the first call and kept for the whole process, so signing, verifying
// and parsing all work on the same random key.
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
  // The chain, purpose and message here have to be the ones given to Verify below, as the
  // signature covers all three.
  const Bytes sig = *security::hybrid::Sign(HybridKey().private_key, "vyr-lab-test-1", "transaction", kMessage);
  for (auto _ : state) {
    benchmark::DoNotOptimize(security::hybrid::Verify(HybridKey().public_key, "vyr-lab-test-1", "transaction", kMessage, sig));
  }
}

// Hybrid signatures by several keys over their transcripts: what the Ed25519 half of Verify checks.
struct Ed25519Half {
  std::array<uint8_t, platform::ed25519::kPublicKeyBytes> key;
  Bytes transcript;
  Bytes signature;  // the Ed25519 half only
};

// This count sets the number of signatures made, the items reported per iteration and the divisor
// in main, so the three stay in step.
constexpr size_t kHalfSigners = 16;

const std::vector<Ed25519Half>& Ed25519Halves() {
  static const auto halves = [] {
    std::vector<Ed25519Half> out;
    for (size_t i = 0; i < kHalfSigners; ++i) {
      const auto pair = *security::hybrid::GenerateKey(SecureRandom());
      // Each signer gets a message of its own, as long as kMessage, so the transcripts differ in
      // content but not in message length.
      Bytes message(kMessage.size(), static_cast<uint8_t>(i));
      const Bytes sig = *security::hybrid::Sign(pair.private_key, "vyr-lab-test-1", "transaction", message);
      Ed25519Half half;
      half.key = pair.public_key.classical;
      // The transcript is rebuilt from the same key, chain, purpose and message that went into
      // Sign; with any of them changed, the Ed25519 half would not verify against it.
      half.transcript = *security::hybrid::Transcript(pair.public_key, "vyr-lab-test-1", "transaction", message);
      // A hybrid signature has one leading byte, then the Ed25519 signature, then the ML-DSA-65
      // one. With 64 Ed25519 bytes this copies offsets 1 to 64.
      half.signature.assign(sig.begin() + 1, sig.begin() + 1 + platform::ed25519::kSignatureBytes);
      out.push_back(std::move(half));
    }
    return out;
  }();
  return halves;
}

// Per signature: each iteration checks all kHalfSigners of them.
void HybridEd25519Half(benchmark::State& state) {
  // The signatures are prepared on first use, ahead of the timed loop, and SodiumEd25519Verify
  // reads the same set.
  const auto& halves = Ed25519Halves();
  for (auto _ : state) {
    for (const auto& h : halves) {
      if (!platform::ed25519::Verify(h.key, h.transcript, h.signature)) {
        state.SkipWithError("an Ed25519 half did not verify");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kHalfSigners));
}

void SodiumEd25519Verify(benchmark::State& state) {
  const auto& halves = Ed25519Halves();
  for (auto _ : state) {
    for (const auto& h : halves) {
      // libsodium returns 0 for a valid signature and -1 otherwise.
      if (crypto_sign_verify_detached(h.signature.data(), h.transcript.data(), h.transcript.size(),
                                      h.key.data()) != 0) {
        state.SkipWithError("libsodium refused an Ed25519 half");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kHalfSigners));
}

void HybridParsePrivate(benchmark::State& state) {
  // Marshalling happens once, up front, so the loop times parsing alone.
  const Bytes envelope = *HybridKey().private_key.MarshalPrivate();
  for (auto _ : state) benchmark::DoNotOptimize(security::hybrid::ParsePrivate(envelope));
}

void HybridGenerateKey(benchmark::State& state) {
  // Drawing the randomness is part of the measured cost, unlike in MlDsa65KeyGen, which is handed
  // its seed.
  for (auto _ : state) benchmark::DoNotOptimize(security::hybrid::GenerateKey(SecureRandom()));
}

BENCHMARK(KeccakPermute)->Repetitions(3);
BENCHMARK(KeccakPermute4)->Repetitions(3);
// Argument 1 runs the vector code and 0 the portable code, recorded as "MlDsa65KeyGen/1" and
// "MlDsa65KeyGen/0", the names main asks for.
BENCHMARK(MlDsa65KeyGen)->Arg(1)->Arg(0)->Repetitions(3);
// The longer minimum time gives more signatures to average over, as their rejection rounds vary.
// It is not part of the name the reporter stores, so the lookup stays "MlDsa65Sign/1".
BENCHMARK(MlDsa65Sign)->Arg(1)->Arg(0)->MinTime(1.0)->Repetitions(3);
BENCHMARK(MlDsa65Verify)->Arg(1)->Arg(0)->Repetitions(3);
BENCHMARK(HybridGenerateKey)->Repetitions(3);
BENCHMARK(HybridSign)->MinTime(1.0)->Repetitions(3);
BENCHMARK(HybridVerify)->Repetitions(3);
BENCHMARK(HybridParsePrivate)->Repetitions(3);
// One after the other, so that both run under about the same load on a shared machine.
BENCHMARK(HybridEd25519Half)->Repetitions(5);
BENCHMARK(SodiumEd25519Verify)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  security::startup();
  // sodium_init returns 1 when the library was already initialised, so only a negative result is a
  // failure.
  if (sodium_init() < 0) {
    std::cout << "libsodium failed to initialise" << std::endl;
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  bench::BestReporter reporter;  // CPU time: less hurt by a busy machine
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // This is the library's figure for the processor's clock rate, so the cycle counts below are
  // computed from CPU time, not read from a counter.
  const double hz = benchmark::CPUInfo::Get().cycles_per_second;
  // At 3 GHz, 50 us gives 150 thousand cycles. A benchmark that did not run comes out as 0, and
  // the Keccak row multiplies by 1e3 again to show plain cycles.
  auto kcycles = [&](const std::string& name) { return reporter.Best(name) * hz / 1e3; };
  auto micros = [&](const std::string& name) { return reporter.Best(name) * 1e6; };
  std::cout << fmt::format("cycles of CPU time at {:.2f} GHz (fastest of the repetitions)\n", hz / 1e9)
            << fmt::format("ML-DSA-65 keygen / sign / verify, vector code:   {:.0f}k / {:.0f}k / {:.0f}k cycles\n",
                           kcycles("MlDsa65KeyGen/1"), kcycles("MlDsa65Sign/1"), kcycles("MlDsa65Verify/1"))
            << fmt::format("ML-DSA-65 keygen / sign / verify, portable code: {:.0f}k / {:.0f}k / {:.0f}k cycles\n",
                           kcycles("MlDsa65KeyGen/0"), kcycles("MlDsa65Sign/0"), kcycles("MlDsa65Verify/0"))
            << fmt::format("hybrid GenerateKey / Sign / Verify / ParsePrivate: {:.0f} / {:.0f} / {:.0f} / {:.0f} us"
                           " ({:.0f}k / {:.0f}k / {:.0f}k / {:.0f}k cycles)\n",
                           micros("HybridGenerateKey"), micros("HybridSign"), micros("HybridVerify"),
                           micros("HybridParsePrivate"), kcycles("HybridGenerateKey"), kcycles("HybridSign"),
                           kcycles("HybridVerify"), kcycles("HybridParsePrivate"))
            << fmt::format("Keccak-f[1600] one / four at once: {:.0f} / {:.0f} cycles\n",
                           kcycles("KeccakPermute") * 1e3, kcycles("KeccakPermute4") * 1e3);
  // Both loops check the same kHalfSigners signatures per iteration.
  const double half = reporter.Best("HybridEd25519Half") / kHalfSigners;
  // The default measure is time per iteration, so it is divided by the number of signatures: 800
  // us for 16 of them is 50 us each.
  const double sodium = reporter.Best("SodiumEd25519Verify") / kHalfSigners;
  const double verify = reporter.Best("HybridVerify");
  // Only the values used from here on are required; a filter that drops other benchmarks leaves
  // zeros in the rows above without failing the run.
  if (half <= 0 || sodium <= 0 || verify <= 0) {
    std::cout << "hybrid Ed25519 half / libsodium verify: not measured" << std::endl;
    return 1;
  }
  // Below 1 the hybrid half is the faster one: 45 us against 50 us gives 0.90x. A ratio above the
  // target is marked in the text and the run still returns 0.
  const double ratio = half / sodium;
  std::cout << fmt::format("hybrid Ed25519 half: {:.1f} us, libsodium crypto_sign_verify_detached: {:.1f} us per"
                           " signature over the same transcripts and keys\n",
                           half * 1e6, sodium * 1e6)
            << fmt::format("hybrid Ed25519 half / libsodium verify: {:.2f}x (target <= 1.00x){}; whole hybrid"
                           " Verify: {:.1f} us\n",
                           ratio, ratio <= 1.0 ? "" : "  ABOVE TARGET", verify * 1e6)
            << std::flush;
  return 0;
}
