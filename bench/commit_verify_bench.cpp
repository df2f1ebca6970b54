// Commit verification against the signature checks it is made of, measured in the same run:
// VerifyCommit of N hybrid precommits against N hybrid Verify calls over the same sign bytes with the
// keys decoded beforehand, and against N libsodium Ed25519 checks plus N ML-DSA-65 checks of the same
// transcripts; VerifyCommit of an ed25519 commit against the batch verifier alone over the same
// entries. The summary gives what this run measured, nothing else.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "consensus/crypto/ed25519/ed25519.h"
#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/types/commit.h"
#include "consensus/types/validation.h"
#include "consensus/types/validator_set.h"
#include "operator/startup.h"
#include "platform/ed25519.h"
#include "platform/random.h"
#include "security/hybrid/keys.h"
#include "security/hybrid/signature.h"

namespace {

using consensus::types::BlockID;
using consensus::types::BlockIDFlag;
using consensus::types::Commit;
using consensus::types::CommitSig;
using consensus::types::Validator;
using consensus::types::ValidatorSet;
using platform::Bytes;

constexpr std::string_view kChainID = "vyr-lab-test-1";
constexpr int64_t kHeight = 5;

BlockID FixedBlockID() {
  using consensus::libs::bytes::HexBytes;
  return BlockID{HexBytes(Bytes(32, 0x11)), consensus::types::PartSetHeader{1, HexBytes(Bytes(32, 0x22))}};
}

// What each signer contributes to the plain checks: its decoded key, the sign bytes of its entry, the
// transcript both halves sign, and the signature.
struct Entry {
  security::hybrid::PublicKey hybrid_key;
  std::shared_ptr<const consensus::crypto::PubKey> key;
  Bytes sign_bytes;
  Bytes transcript;
  Bytes signature;
};

// A set of `n` validators, a commit they all signed for the fixed block, and each entry's parts.
struct Signed {
  std::shared_ptr<ValidatorSet> set;
  Commit commit;
  std::vector<Entry> entries;  // in commit order
};

// A signer of either kind: the consensus public key and a way to sign.
struct Signer {
  std::shared_ptr<const consensus::crypto::PubKey> key;
  security::hybrid::KeyPair hybrid;  // hybrid signers only
  std::shared_ptr<const consensus::crypto::PrivKey> ed25519;  // ed25519 signers only
};

Signer NewSigner(bool hybrid, uint32_t seed) {
  Signer signer;
  if (hybrid) {
    auto pair = security::hybrid::GenerateKey(platform::SecureRandom());
    if (!pair) platform::fatal(pair.error().text());
    signer.hybrid = std::move(*pair);
    signer.key = std::make_shared<const consensus::crypto::hybrid::PubKey>(*signer.hybrid.public_key.Bytes());
    return signer;
  }
  Bytes seed_bytes(32, 0x5a);
  for (int i = 0; i < 4; ++i) seed_bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(seed >> (8 * i));
  signer.ed25519 = std::make_shared<const consensus::crypto::ed25519::PrivKey>(
      *platform::ed25519::PrivateKeyFromSeed(seed_bytes));
  signer.key = signer.ed25519->PubKey();
  return signer;
}

Signed MakeSigned(size_t n, bool hybrid) {
  std::map<Bytes, Signer> by_address;
  std::vector<Validator> changes;
  for (size_t i = 0; i < n; ++i) {
    auto signer = NewSigner(hybrid, static_cast<uint32_t>(i + 1));
    changes.emplace_back(signer.key, 10);
    by_address.emplace(signer.key->Address().Bytes(), std::move(signer));
  }
  Signed out;
  out.set = std::make_shared<ValidatorSet>();
  if (auto updated = out.set->UpdateWithChangeSet(changes); !updated) platform::fatal(updated.error().text());
  out.set->IncrementProposerPriority(1);
  out.commit.height = kHeight;
  out.commit.round = 0;
  out.commit.block_id = FixedBlockID();
  for (const auto& v : out.set->Validators()) {
    out.commit.signatures.push_back(CommitSig{BlockIDFlag::kCommit, v->address, {1714979289, 0}, {}});
  }
  for (size_t i = 0; i < n; ++i) {
    const auto& signer = by_address.at(out.set->Validators()[i]->address.Bytes());
    Entry entry;
    entry.key = signer.key;
    entry.sign_bytes = out.commit.VoteSignBytes(kChainID, static_cast<int32_t>(i));
    if (hybrid) {
      const auto context = consensus::crypto::hybrid::ContextFor(entry.sign_bytes);
      if (!context) platform::fatal(context.error().text());
      entry.hybrid_key = signer.hybrid.public_key;
      entry.transcript = *security::hybrid::Transcript(entry.hybrid_key, context->chain_id, context->purpose,
                                                       entry.sign_bytes);
      entry.signature = *security::hybrid::Sign(signer.hybrid.private_key, context->chain_id, context->purpose,
                                                entry.sign_bytes);
    } else {
      entry.signature = *signer.ed25519->Sign(entry.sign_bytes);
    }
    out.commit.signatures[i].signature = entry.signature;
    out.entries.push_back(std::move(entry));
  }
  if (auto checked = consensus::types::VerifyCommit(kChainID, out.set.get(), out.commit.block_id, kHeight, &out.commit);
      !checked) {
    platform::fatal("the benchmark's commit does not verify: " + checked.error().text());
  }
  return out;
}

const Signed& HybridSigned(size_t n) {
  static std::map<size_t, Signed> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, MakeSigned(n, true)).first;
  return it->second;
}

const Signed& Ed25519Signed(size_t n) {
  static std::map<size_t, Signed> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, MakeSigned(n, false)).first;
  return it->second;
}

// The CPU time of each check in every iteration. An iteration runs the checks it compares back to back,
// in an order that turns each time, so that a load that comes and goes on a shared machine, and the
// caches warmed by the check before, meet them alike; the ratios are medians of per-iteration ratios.
struct Samples {
  std::vector<double> commit;
  std::vector<double> each;   // N x hybrid Verify, or the batch verifier alone
  std::vector<double> plain;  // N x (libsodium Ed25519 + ML-DSA-65)
};

std::map<std::string, Samples>& AllSamples() {
  static std::map<std::string, Samples> samples;
  return samples;
}

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs `check`, adds its time to `times`, and answers whether it passed.
template <typename F>
bool Timed(std::vector<double>& times, F&& check) {
  const double start = CpuSeconds();
  const bool ok = check();
  times.push_back(CpuSeconds() - start);
  return ok;
}

// Runs the checks in turn starting at `first`.
bool InTurn(size_t first, const std::vector<std::function<bool()>>& checks) {
  for (size_t i = 0; i < checks.size(); ++i) {
    if (!checks[(first + i) % checks.size()]()) return false;
  }
  return true;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median of a[i] / b[i].
double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (b[i] > 0) ratios.push_back(a[i] / b[i]);
  }
  return Median(std::move(ratios));
}

bool CommitVerifies(const Signed& s) {
  return consensus::types::VerifyCommit(kChainID, s.set.get(), s.commit.block_id, kHeight, &s.commit).has_value();
}

// One hybrid Verify per entry with the key decoded beforehand, the purpose and chain fixed.
bool EachVerifies(const Signed& s) {
  for (const auto& e : s.entries) {
    if (!security::hybrid::Verify(e.hybrid_key, kChainID, security::hybrid::kPurposeConsensusVote, e.sign_bytes,
                                  e.signature)) {
      return false;
    }
  }
  return true;
}

// libsodium's Ed25519 check and the ML-DSA-65 check of each entry's transcript.
bool HalvesVerify(const Signed& s) {
  const auto context = platform::AsBytes(security::hybrid::MlDsaContext);
  for (const auto& e : s.entries) {
    const auto sig = platform::ByteView(e.signature);
    if (crypto_sign_verify_detached(sig.data() + 1, e.transcript.data(), e.transcript.size(),
                                    e.hybrid_key.classical.data()) != 0 ||
        !e.hybrid_key.pq.Verify(e.transcript, context, sig.subspan(1 + platform::ed25519::kSignatureBytes))) {
      return false;
    }
  }
  return true;
}

// The batch verifier over the same keys, sign bytes and signatures, made ready beforehand.
bool BatchVerifies(const Signed& s) {
  consensus::crypto::ed25519::BatchVerifier batch;
  for (const auto& e : s.entries) {
    if (!batch.Add(e.key, e.sign_bytes, e.signature)) return false;
  }
  return batch.Verify().first;
}

// Per iteration: VerifyCommit of N hybrid precommits, N hybrid Verify calls, N libsodium + ML-DSA-65 pairs.
void HybridCommit(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const auto& s = HybridSigned(n);
  auto& samples = AllSamples()[fmt::format("hybrid/{}", n)];
  const std::vector<std::function<bool()>> checks = {
      [&] { return Timed(samples.commit, [&] { return CommitVerifies(s); }); },
      [&] { return Timed(samples.each, [&] { return EachVerifies(s); }); },
      [&] { return Timed(samples.plain, [&] { return HalvesVerify(s); }); }};
  size_t turn = 0;
  for (auto _ : state) {
    if (!InTurn(turn++, checks)) {
      state.SkipWithError("a signature did not verify");
      return;
    }
  }
}

// Per iteration: VerifyCommit of N ed25519 precommits and the batch verifier alone over them.
void Ed25519Commit(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const auto& s = Ed25519Signed(n);
  auto& samples = AllSamples()[fmt::format("ed25519/{}", n)];
  const std::vector<std::function<bool()>> checks = {
      [&] { return Timed(samples.commit, [&] { return CommitVerifies(s); }); },
      [&] { return Timed(samples.each, [&] { return BatchVerifies(s); }); }};
  size_t turn = 0;
  for (auto _ : state) {
    if (!InTurn(turn++, checks)) {
      state.SkipWithError("a signature did not verify");
      return;
    }
  }
}

BENCHMARK(HybridCommit)->Arg(4)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(HybridCommit)->Arg(100)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(HybridCommit)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(2);
BENCHMARK(Ed25519Commit)->Arg(100)->Unit(benchmark::kMicrosecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  vyrop::startup();
  if (sodium_init() < 0) {
    std::cout << "libsodium failed to initialise" << std::endl;
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  auto verdict = [](double r, double target) { return r <= target ? "" : "  ABOVE TARGET"; };
  bool measured = true;
  for (int n : {4, 100, 1000}) {
    const auto& m = AllSamples()[fmt::format("hybrid/{}", n)];
    if (m.commit.empty() || m.each.empty() || m.plain.empty()) {
      measured = false;
      continue;
    }
    const double own = MedianRatio(m.commit, m.each), plain = MedianRatio(m.commit, m.plain);
    std::cout << fmt::format(
        "VerifyCommit of {} hybrid precommits: {:.0f} us; / {} x hybrid Verify (keys decoded, {:.0f} us): {:.3f}x "
        "(target <= 1.10x){}; / {} x (libsodium Ed25519 + ML-DSA-65 verify, {:.0f} us): {:.3f}x\n",
        n, Median(m.commit) * 1e6, n, Median(m.each) * 1e6, own, verdict(own, 1.10), n, Median(m.plain) * 1e6,
        plain);
  }
  const auto& ed = AllSamples()["ed25519/100"];
  if (!ed.commit.empty() && !ed.each.empty()) {
    const double r = MedianRatio(ed.commit, ed.each);
    std::cout << fmt::format("VerifyCommit of 100 ed25519 precommits: {:.0f} us; / the batch verifier alone"
                             " ({:.0f} us): {:.3f}x (target <= 1.10x){}\n",
                             Median(ed.commit) * 1e6, Median(ed.each) * 1e6, r, verdict(r, 1.10));
  } else {
    measured = false;
  }
  std::cout << "medians of the CPU time per check and of the per-iteration ratios; the compared checks run back"
               " to back in turns\n"
            << std::flush;
  if (!measured) {
    std::cout << "some benchmarks did not run" << std::endl;
    return 1;
  }
  return 0;
}
