/*
 * Checks the range, evenness and repeatability of the generator, and that bad bounds or a failing
 * secure source stop the program. The statistical tests use fixed seeds, so their outcome does not
 * vary between runs. The seeding tests swap in a source with known bytes.
 */
#include "consensus/libs/rand/rand.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/error.h"
#include "platform/random.h"
#include "tests/support/program_stop.h"

namespace consensus::libs::rand {
namespace {

class FixedSource final : public platform::RandomSource {
 public:
  explicit FixedSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  platform::Result<void> Fill(std::span<uint8_t> out) override {
    // Each call copies from the start and uses nothing up; a request for more bytes than are held
    // fails.
    if (out.size() > bytes_.size()) return platform::Error("random source exhausted");
    std::memcpy(out.data(), bytes_.data(), out.size());
    return platform::Ok();
  }

 private:
  std::vector<uint8_t> bytes_;
};

std::vector<int64_t> Draws(Rand& rand, int64_t n, int count) {
  std::vector<int64_t> out;
  for (int i = 0; i < count; ++i) out.push_back(rand.Intn(n));
  return out;
}

TEST(Rand, DrawsStayInRange) {
  Rand rand(42);
  for (const int64_t n : {int64_t{1}, int64_t{2}, int64_t{7}, int64_t{1} << 40, INT64_MAX}) {
    SCOPED_TRACE(n);
    for (int i = 0; i < 1000; ++i) {
      const int64_t draw = rand.Intn(n);
      ASSERT_GE(draw, 0);
      ASSERT_LT(draw, n);
    }
  }
}

TEST(Rand, DrawsAreUniform) {
  // 60000 draws over 3 values: each count within 5 standard deviations (about 580) of 20000.
  Rand rand(7);
  std::array<int, 3> counts{};
  for (int i = 0; i < 60000; ++i) ++counts[static_cast<size_t>(rand.Intn(3))];
  for (const int count : counts) EXPECT_NEAR(count, 20000, 580);

  // With n = 2^64 / 2.5, reducing 64-bit draws modulo n without rejection would put three fifths of
  // them in the lower half.
  const int64_t n = 7378697629483820646;
  // Here 2^64 is 2.5 times n, so plain reduction would cover the lower half three times and the
  // upper half twice. That would give about 18000 low results, far outside the tolerance around
  // 15000.
  int low = 0;
  for (int i = 0; i < 30000; ++i) low += rand.Intn(n) < n / 2 ? 1 : 0;
  EXPECT_NEAR(low, 15000, 450);
}

TEST(Rand, NonPositiveBoundStops) {
  Rand rand(1);
  for (const int64_t n : {int64_t{0}, int64_t{-1}, INT64_MIN}) {
    SCOPED_TRACE(n);
    EXPECT_PROGRAM_STOP(rand.Intn(n), "invalid argument to Intn");
    EXPECT_PROGRAM_STOP(Intn(n), "invalid argument to Intn");
  }
}

TEST(Rand, SameSeedSameDraws) {
  Rand a(-5);
  Rand b(-5);
  Rand c(6);
  const auto first = Draws(a, 1000, 50);
  EXPECT_EQ(first, Draws(b, 1000, 50));
  EXPECT_NE(first, Draws(c, 1000, 50));
  // The engine has moved on by 50 draws, so equality shows that Seed restarts it completely.
  a.Seed(-5);
  EXPECT_EQ(first, Draws(a, 1000, 50));
}

TEST(Rand, SharedSeedIsEightBigEndianBytes) {
  // Unequal bytes expose a wrong byte order, and the leading 0x80 makes the seed negative as an
  // int64_t. The source is declared before the scope that refers to it and so outlives it.
  FixedSource source({0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07});
  platform::ScopedRandomSource scoped(source);
  SeedShared();
  Rand expected(static_cast<int64_t>(0x8001020304050607ull));
  EXPECT_EQ(Draws(Shared(), 1 << 30, 20), Draws(expected, 1 << 30, 20));
}

TEST(Rand, FailingSourceStops) {
  FixedSource empty({});
  platform::ScopedRandomSource scoped(empty);
  EXPECT_PROGRAM_STOP(SeedShared(), "random source exhausted");
}

}  // namespace
}  // namespace consensus::libs::rand
