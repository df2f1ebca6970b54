// Adding votes to a vote set, measured in the same run against what it cannot avoid:
//  - hybrid precommits of 100 validators, against the sign bytes and the hybrid signature check of the
//    same votes alone (the protobuf votes made beforehand), the two timed vote by vote in turns;
//  - votes whose key accepts every signature, at 100 and at 10000 validators, so that what is left is the
//    set's own bookkeeping, whose cost per vote must not grow with the size of the set.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "bench/best_reporter.h"
#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/types/validator_set.h"
#include "consensus/types/vote.h"
#include "consensus/types/vote_set.h"
#include "operator/startup.h"
#include "platform/bytes.h"
#include "platform/error.h"

namespace {

using consensus::types::BlockID;
using consensus::types::ValidatorSet;
using consensus::types::Vote;
using consensus::types::VoteSet;

constexpr char kChainID[] = "vyr-lab-test-1";
constexpr int64_t kHeight = 12;
constexpr int64_t kHybridValidators = 100;
constexpr int64_t kSmallSet = 100;
constexpr int64_t kLargeSet = 10000;
constexpr auto kPrecommit = consensus::types::SignedMsgType::SIGNED_MSG_TYPE_PRECOMMIT;

// Accepts every signature: what remains of AddVote is the set's own work.
class AcceptingKey final : public consensus::crypto::PubKey {
 public:
  explicit AcceptingKey(uint32_t seed) : bytes_(20, 0x5c) {
    for (int i = 0; i < 4; ++i) bytes_[static_cast<size_t>(i)] = static_cast<uint8_t>(seed >> (24 - 8 * i));
  }
  consensus::crypto::Address Address() const override { return consensus::crypto::Address(bytes_); }
  platform::Bytes Bytes() const override { return bytes_; }
  bool Equals(const consensus::crypto::PubKey& other) const override { return other.Bytes() == bytes_; }
  std::string_view Type() const override { return "accepting"; }
  bool VerifySignature(platform::ByteView, platform::ByteView) const override { return true; }
  std::string_view TypeName() const override { return "bench.AcceptingKey"; }

 private:
  platform::Bytes bytes_;
};

BlockID Block() {
  using consensus::libs::bytes::HexBytes;
  return BlockID{HexBytes(platform::Bytes(32, 0xb1)),
                 consensus::types::PartSetHeader{3, HexBytes(platform::Bytes(32, 0xc2))}};
}

// A set of `validators` with equal power, and one precommit for the block from each.
struct Fixture {
  ValidatorSet set;
  std::vector<Vote> votes;
  std::vector<Vote::Proto> protos;
  std::vector<std::shared_ptr<const consensus::crypto::PubKey>> keys;  // by validator index
};

Vote Precommit(const ValidatorSet& set, size_t index) {
  Vote vote;
  vote.type = kPrecommit;
  vote.height = kHeight;
  vote.block_id = Block();
  vote.timestamp = {1714979289, static_cast<int32_t>(index)};
  vote.validator_address = set.Validators()[index]->address;
  vote.validator_index = static_cast<int32_t>(index);
  return vote;
}

ValidatorSet MakeSet(const std::vector<std::shared_ptr<const consensus::crypto::PubKey>>& keys) {
  std::vector<consensus::types::Validator> changes;
  for (const auto& key : keys) changes.emplace_back(key, 10);
  ValidatorSet set;
  if (auto updated = set.UpdateWithChangeSet(changes); !updated) platform::fatal(updated.error().text());
  return set;
}

const Fixture& Hybrid() {
  static const Fixture fixture = [] {
    std::vector<consensus::crypto::hybrid::PrivKey> secrets;
    std::vector<std::shared_ptr<const consensus::crypto::PubKey>> keys;
    for (int64_t i = 0; i < kHybridValidators; ++i) {
      auto secret = consensus::crypto::hybrid::GenerateKey();
      if (!secret) platform::fatal(secret.error().text());
      keys.push_back(secret->PubKey());
      secrets.push_back(std::move(*secret));
    }
    Fixture out;
    out.set = MakeSet(keys);
    for (size_t i = 0; i < out.set.Validators().size(); ++i) {
      const auto& validator = *out.set.Validators()[i];
      Vote vote = Precommit(out.set, i);
      for (size_t k = 0; k < keys.size(); ++k) {
        if (keys[k]->Address() != validator.address) continue;
        auto signature = secrets[k].Sign(consensus::types::VoteSignBytes(kChainID, vote.ToProto()));
        if (!signature) platform::fatal(signature.error().text());
        vote.signature = std::move(*signature);
      }
      out.protos.push_back(vote.ToProto());
      out.votes.push_back(std::move(vote));
      out.keys.push_back(validator.pub_key);
    }
    return out;
  }();
  return fixture;
}

const Fixture& Accepting(int64_t n) {
  static std::vector<std::unique_ptr<Fixture>> made;
  for (const auto& f : made) {
    if (static_cast<int64_t>(f->votes.size()) == n) return *f;
  }
  auto out = std::make_unique<Fixture>();
  std::vector<std::shared_ptr<const consensus::crypto::PubKey>> keys;
  for (int64_t i = 0; i < n; ++i) keys.push_back(std::make_shared<const AcceptingKey>(static_cast<uint32_t>(i + 1)));
  out->set = MakeSet(keys);
  for (size_t i = 0; i < out->set.Validators().size(); ++i) {
    Vote vote = Precommit(out->set, i);
    vote.signature = platform::Bytes(64, static_cast<uint8_t>(i));
    out->votes.push_back(std::move(vote));
  }
  made.push_back(std::move(out));
  return *made.back();
}

// The time of both sides over all rounds, in seconds.
double floor_seconds = 0;
double add_seconds = 0;
int64_t rounds = 0;

// Each round adds every hybrid vote to a fresh set and, vote by vote in turns (their order alternating),
// computes the same vote's sign bytes from its protobuf form made beforehand and checks its signature:
// the floor. Both sides so meet the same load on a shared machine. The time reported is AddVote's.
void HybridAddVote(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const Fixture& f = Hybrid();
  for (auto _ : state) {
    VoteSet set = consensus::types::NewVoteSet(kChainID, kHeight, 0, kPrecommit, f.set);
    Clock::duration floor{};
    Clock::duration add{};
    bool ok = true;
    for (size_t i = 0; i < f.votes.size(); ++i) {
      for (int part = 0; part < 2; ++part) {
        const bool is_floor = (part == 0) == (i % 2 == 0);
        const auto start = Clock::now();
        if (is_floor) {
          const auto bytes = consensus::types::VoteSignBytes(kChainID, f.protos[i]);
          ok = f.keys[i]->VerifySignature(bytes, f.votes[i].signature) && ok;
          floor += Clock::now() - start;
        } else {
          ok = set.AddVote(&f.votes[i]).added && ok;
          add += Clock::now() - start;
        }
      }
    }
    if (!ok || !set.HasAll()) state.SkipWithError("a vote did not verify or was not added");
    const double add_round = std::chrono::duration<double>(add).count();
    state.SetIterationTime(add_round);
    floor_seconds += std::chrono::duration<double>(floor).count();
    add_seconds += add_round;
    ++rounds;
  }
}

// Every vote of the fixture into a fresh set; making the set is not timed.
void AddAll(benchmark::State& state, const Fixture& f) {
  VoteSet set;
  for (auto _ : state) {
    state.PauseTiming();
    set = consensus::types::NewVoteSet(kChainID, kHeight, 0, kPrecommit, f.set);
    state.ResumeTiming();
    for (const auto& vote : f.votes) {
      if (!set.AddVote(&vote).added) state.SkipWithError("a vote was not added");
    }
  }
  // After the timed loop: the check and the last set's release are not timed.
  if (!set.HasAll()) state.SkipWithError("the set is not full");
}

void AcceptingAddVote(benchmark::State& state) { AddAll(state, Accepting(state.range(0))); }

}  // namespace

int main(int argc, char** argv) {
  vyrop::startup();
  (void)Hybrid();
  (void)Accepting(kSmallSet);
  (void)Accepting(kLargeSet);
  benchmark::RegisterBenchmark("HybridAddVote", HybridAddVote)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->MinTime(3.0);
  for (int64_t n : {kSmallSet, kLargeSet}) {
    benchmark::RegisterBenchmark("AcceptingAddVote", AcceptingAddVote)
        ->Arg(n)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(10);
  }
  benchmark::Initialize(&argc, argv);
  bench::BestReporter reporter(bench::BestReporter::CpuSecondsPerIteration);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  bool measured = true;
  const double floor = rounds > 0 ? floor_seconds / static_cast<double>(rounds * kHybridValidators) : 0;
  const double hybrid = rounds > 0 ? add_seconds / static_cast<double>(rounds * kHybridValidators) : 0;
  if (floor > 0 && hybrid > 0) {
    const double ratio = hybrid / floor;
    std::cout << fmt::format("AddVote of {} hybrid precommits: {:.1f} us a vote; sign bytes and signature check "
                             "alone: {:.1f} us a vote (in turns, {} rounds); ratio {:.3f}x (target <= 1.05x){}",
                             kHybridValidators, hybrid * 1e6, floor * 1e6, rounds, ratio,
                             ratio <= 1.05 ? "" : "  ABOVE TARGET")
              << std::endl;
  } else {
    std::cout << "AddVote of hybrid precommits: not measured" << std::endl;
    measured = false;
  }
  const double small = reporter.Best(fmt::format("AcceptingAddVote/{}", kSmallSet)) / kSmallSet;
  const double large = reporter.Best(fmt::format("AcceptingAddVote/{}", kLargeSet)) / kLargeSet;
  if (small > 0 && large > 0) {
    const double ratio = large / small;
    std::cout << fmt::format("AddVote with a key that accepts every signature: {:.2f} us a vote at {} validators, "
                             "{:.2f} us at {}; ratio {:.2f}x (target <= 1.50x){}",
                             large * 1e6, kLargeSet, small * 1e6, kSmallSet, ratio,
                             ratio <= 1.5 ? "" : "  ABOVE TARGET")
              << std::endl;
  } else {
    std::cout << "AddVote with a key that accepts every signature: not measured" << std::endl;
    measured = false;
  }
  return measured ? 0 : 1;
}
