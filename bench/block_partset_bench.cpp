// Cutting a block of 21 MiB of transactions into parts of 65536 bytes against its floor: the block's
// deterministic encoding plus one SHA-256 pass over it, measured in the same run. Nothing may copy the
// encoded data again on the way into the part set.
#include <benchmark/benchmark.h>

#include <openssl/sha.h>

#include <cstdint>
#include <iostream>
#include <memory>

#include <fmt/format.h>

#include "bench/best_reporter.h"
#include "consensus/libs/protoio/protoio.h"
#include "consensus/types/block.h"

namespace {

// Two benchmarks work on one shared block: one cuts it up through MakePartSet, the other converts
// it to its proto form, encodes it and hashes the result once. main runs both through
// BestReporter, which keeps the lowest CPU time per iteration of the five repetitions, and prints
// the quotient of the two. A failure inside either benchmark marks its run as an error, which the
// reporter skips, so main finds zero under that name and returns 1.
constexpr size_t kTxSize = 1024;
// 1024 times 21504 is 22020096 bytes, exactly 336 parts of kPartSize before any encoding overhead.
// The summary text spells out 21 MiB and 65536 itself, so it has to change with these constants.
constexpr size_t kTxCount = 21 * 1024;  // 21 MiB of transactions
constexpr uint32_t kPartSize = 65536;
constexpr double kTarget = 1.2;

consensus::libs::bytes::HexBytes Filled(uint8_t value, size_t size) {
  return consensus::libs::bytes::HexBytes(platform::Bytes(size, value));
}

// A block at height 2 with a last commit and kTxCount transactions of kTxSize pseudo-random bytes.
std::unique_ptr<consensus::types::Block> NewBlock() {
  using namespace consensus::types;
  auto block = std::make_unique<Block>();
  block->header.version = {11, 1};
  block->header.chain_id = "vyr-lab-test-1";
  block->header.height = 2;
  block->header.last_block_id = BlockID{Filled(0x11, 32), PartSetHeader{2, Filled(0x22, 32)}};
  block->header.validators_hash = Filled(0x35, 32);
  block->header.next_validators_hash = Filled(0x36, 32);
  block->header.proposer_address = Filled(0x44, 20);
  uint32_t x = 1;
  for (size_t i = 0; i < kTxCount; ++i) {
    platform::Bytes tx(kTxSize);
    for (auto& byte : tx) {
      // The unsigned product wraps modulo 2^32 by design, and the top byte is taken because the
      // low bits of such a generator repeat after short periods. From x = 1 the first state is
      // 1015568748, whose top byte is 60. x carries on from one transaction to the next, so their
      // contents differ while every run builds the same block.
      x = x * 1664525u + 1013904223u;
      byte = static_cast<uint8_t>(x >> 24);
    }
    block->data.txs.Append(Tx(std::move(tx)));
  }
  Commit commit;
  commit.height = 1;
  commit.block_id = block->header.last_block_id;
  commit.signatures = {NewCommitSigAbsent()};
  block->last_commit = std::move(commit);
  return block;
}

consensus::types::Block& SharedBlock() {
  static const auto block = NewBlock();
  return *block;
}

void BlockMakePartSet(benchmark::State& state) {
  const auto& block = SharedBlock();
  for (auto _ : state) {
    // The part set is local to the loop body, so its destruction is timed too, as is that of the
    // proto and the encoding in the floor.
    auto parts = block.MakePartSet(kPartSize);
    if (!parts) {
      state.SkipWithError(parts.error().text().c_str());
      return;
    }
    benchmark::DoNotOptimize(parts);
  }
}

void EncodeAndHashFloor(benchmark::State& state) {
  const auto& block = SharedBlock();
  unsigned char digest[SHA256_DIGEST_LENGTH];
  for (auto _ : state) {
    auto proto = block.ToProto();
    // A failed conversion is passed on as the error of encoded, so the one check below covers both
    // steps.
    auto encoded = proto ? consensus::libs::protoio::MarshalDeterministic(*proto)
                         : platform::Result<platform::Bytes>(proto.error());
    if (!encoded) {
      state.SkipWithError(encoded.error().text().c_str());
      return;
    }
    SHA256(encoded->data(), encoded->size(), digest);
    benchmark::DoNotOptimize(digest);
  }
}

}  // namespace

int main(int argc, char** argv) {
  SharedBlock();  // built once, outside the measurements
  benchmark::RegisterBenchmark("EncodeAndHashFloor", EncodeAndHashFloor)->Unit(benchmark::kMillisecond)->Repetitions(5);
  benchmark::RegisterBenchmark("BlockMakePartSet", BlockMakePartSet)->Unit(benchmark::kMillisecond)->Repetitions(5);
  benchmark::Initialize(&argc, argv);
  bench::BestReporter reporter(bench::BestReporter::CpuSecondsPerIteration);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double floor = reporter.Best("EncodeAndHashFloor");
  const double parts = reporter.Best("BlockMakePartSet");
  if (floor <= 0 || parts <= 0) {
    std::cout << "block part set / encoding and sha-256 floor: not measured" << std::endl;
    return 1;
  }
  // With 33 ms for the parts and 30 ms for the floor this is 1.100, within kTarget; 39 ms would
  // give 1.300 and the mark. Missing the target changes only the text, not the exit status.
  const double ratio = parts / floor;
  std::cout << fmt::format("block of 21 MiB into parts of 65536 bytes: {:.2f} ms; its encoding plus one sha-256 pass: "
                           "{:.2f} ms; ratio {:.3f}x (target <= {:.2f}x){}",
                           parts * 1e3, floor * 1e3, ratio, kTarget, ratio <= kTarget ? "" : "  ABOVE TARGET")
            << std::endl;
  return 0;
}
