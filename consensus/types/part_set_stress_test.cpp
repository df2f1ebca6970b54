// Many threads on the same bit arrays and part sets. Under ThreadSanitizer these also show data races; in
// any build they show deadlocks (a run that never ends) and lost updates.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "consensus/libs/bits/bit_array.h"
#include "consensus/types/part_set.h"

namespace consensus::types {
namespace {

using libs::bits::BitArray;
using libs::bits::NewBitArray;

constexpr int kThreads = 8;
constexpr int kRounds = 2000;
constexpr int64_t kBitsOfA = 37 * kThreads;

TEST(ConcurrentBitArrays, OperationsInBothRolesNeitherRaceNorDeadlock) {
  BitArray a = NewBitArray(kBitsOfA);
  BitArray b = NewBitArray(200);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Thread t owns the bits t, t + kThreads, ... of a; b only ever gains bits.
      for (int round = 0; round < kRounds; ++round) {
        const int64_t bit = t + kThreads * (round % (kBitsOfA / kThreads));
        a.SetIndex(bit, true);
        b.SetIndex(bit % 200, true);
        // The same pair in opposite roles at the same time.
        BitArray x = (t % 2 == 0) ? a.Or(b) : b.Or(a);
        BitArray y = (t % 2 == 0) ? a.And(b) : b.And(a);
        BitArray z = (t % 2 == 0) ? a.Sub(b) : b.Sub(a);
        (void)a.Or(a);
        (void)x.IsFull();
        (void)y.PickRandom();
        (void)z.Not().IsEmpty();
        (void)a.PickRandom();
        (void)b.String();
        (void)a.MarshalJSON();
        (void)b.Bytes();
        (void)a.Size();
        (void)a.ToProto();
        (void)b.ValidateBasic();
        if (round % 100 == 0) {
          BitArray copy = b.Copy();
          copy.Update(a);
          // Rewrites b with its own bits: readers see either form, never a torn one.
          const auto message = b.ToProto();
          b.FromProto(&*message);
          auto json = b.MarshalJSON();
          EXPECT_TRUE(b.UnmarshalJSON(json).has_value());
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int64_t i = 0; i < kBitsOfA; ++i) EXPECT_TRUE(a.GetIndex(i)) << i;
}

TEST(ConcurrentPartSets, EachSlotIsFilledOnce) {
  platform::Bytes data(40 * 1000 + 7);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131);
  const PartSet source = NewPartSetFromData(data, 1000);
  ASSERT_EQ(source.Total(), 41u);

  for (int trial = 0; trial < 20; ++trial) {
    PartSet set = NewPartSetFromHeader(source.Header());
    std::atomic<int> added{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        std::vector<uint32_t> order(source.Total());
        for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(trial * kThreads + t)));
        for (uint32_t i : order) {
          const auto result = set.AddPart(*source.GetPart(i));
          ASSERT_TRUE(result.has_value()) << result.error().text();
          if (*result) ++added;
        }
      });
    }
    // Readers while the slots fill.
    std::thread reader([&] {
      while (!done) {
        (void)set.BitArray().PickRandom();
        (void)set.MarshalJSON();
        (void)set.StringShort();
        (void)set.GetPart(3);
        EXPECT_LE(set.Count(), set.Total());
        EXPECT_LE(set.ByteSize(), static_cast<int64_t>(data.size()));
      }
    });
    for (auto& thread : threads) thread.join();
    done = true;
    reader.join();

    EXPECT_EQ(added.load(), 41);
    EXPECT_EQ(set.Count(), 41u);
    EXPECT_EQ(set.ByteSize(), static_cast<int64_t>(data.size()));
    EXPECT_TRUE(set.BitArray().IsFull());
    PartSetReader all = set.GetReader();
    platform::Bytes back(data.size() + 1);
    const auto read = all.Read(back);
    EXPECT_EQ(read.n, data.size());
    EXPECT_TRUE(read.end);
    back.resize(read.n);
    EXPECT_EQ(back, data);
  }
}

}  // namespace
}  // namespace consensus::types
