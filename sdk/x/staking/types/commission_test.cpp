/*
 * Checks the commission rules and record conversions, mostly through tables of inputs with the
 * expected staking error code, where 0 means a pass. Small helpers build decimals, timestamps and
 * whole commissions from literals, and CodeOf reduces a result to the number a table holds. The
 * rate tables step by the smallest decimal unit around each limit, and the time table steps by one
 * nanosecond around 24 hours. Each test builds its own values, so they can run in any order.
 */
#include "sdk/x/staking/types/commission.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "sdk/codec/types/marshal.h"
#include "sdk/types/errors/errors.h"
#include "sdk/x/staking/types/errors.h"

namespace sdk::x::staking::types {
namespace {

using sdk::types::Dec;

// nullptr: unset.
Dec D(const char* text) {
  if (text == nullptr) return Dec();
  auto d = Dec::FromString(text);
  EXPECT_TRUE(d.has_value()) << text;
  // A literal that doesn't parse has already failed the test above; returning unset only lets the
  // remaining cases run.
  return d ? *d : Dec();
}

// The staking code of a result; 0 for a pass.
uint32_t CodeOf(const platform::Result<void>& result) {
  if (result) return 0;
  const auto& kind = result.error().kind();
  // EXPECT is needed here, since gtest's ASSERT macros can't be used in a function that returns a
  // value.
  EXPECT_TRUE(kind && kind->codespace == "staking") << result.error().text();
  EXPECT_TRUE(result.error().causes().empty()) << "returned unwrapped: " << result.error().text();
  // 9999 matches no expected code in this file, so an error without a kind also fails the caller's
  // comparison.
  return kind ? kind->code : 9999;
}

google::protobuf::Timestamp At(int64_t seconds, int32_t nanos = 0) {
  google::protobuf::Timestamp t;
  t.set_seconds(seconds);
  t.set_nanos(nanos);
  return t;
}

constexpr int64_t kDay = 24 * 60 * 60;
// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59.999999999Z, the ends of the time range.
constexpr int64_t kYear1 = -62'135'596'800;
constexpr int64_t kYear9999 = 253'402'300'799;

Commission Rates(const char* rate, const char* max_rate, const char* max_change, google::protobuf::Timestamp updated) {
  return Commission{CommissionRates{D(rate), D(max_rate), D(max_change)}, updated};
}

// Expectations from testdata/reference.py (exact fractions).
TEST(CommissionRates, ValidateChecksInOrderAndAgreesWithExactFractions) {
  struct Case {
    const char* rate;
    const char* max_rate;
    const char* max_change;
    uint32_t code;
  };
  // Decimals have 18 places, so 0.000000000000000001 is the smallest step past a limit. With the
  // maximum unset, a rate of 0.1 is compared with zero and gives 11; with rate and maximum both
  // unset, a change limit of 0.01 gives 14.
  const Case cases[] = {
      // rate, max rate, max change rate, staking code (0: passes)
      {"0", "0", "0", 0},
      {"0.10", "0.20", "0.01", 0},
      {"0.20", "0.20", "0.20", 0},
      {"1", "1", "1", 0},
      {"0", "1.000000000000000001", "0", 10},
      {"0.5", "-0.1", "0", 9},
      {"-0.000000000000000001", "0.2", "0.01", 9},
      {"0.21", "0.20", "0.01", 11},
      {"0.200000000000000001", "0.2", "0", 11},
      {"0.1", "0.2", "-0.000000000000000001", 13},
      {"0.10", "0.20", "0.21", 14},
      {"0.1", "0.2", "0.200000000000000001", 14},
      {"0.333333333333333333", "0.333333333333333334", "0.333333333333333334", 0},
      // Partly unset: an unset rate reads as zero.
      {nullptr, "0.2", "0.01", 0},
      {"0.1", nullptr, nullptr, 11},
      {"0.1", "0.2", nullptr, 0},
      {nullptr, nullptr, "0.01", 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.rate ? c.rate : "unset") << " / " << (c.max_rate ? c.max_rate : "unset")
                                    << " / " << (c.max_change ? c.max_change : "unset"));
    EXPECT_EQ(CodeOf(CommissionRates{D(c.rate), D(c.max_rate), D(c.max_change)}.Validate()), c.code);
  }
}

TEST(CommissionRates, EmptyMeansAllThreeUnset) {
  EXPECT_TRUE((CommissionRates{}).IsEmpty());
  EXPECT_FALSE((CommissionRates{D("0"), D("0"), D("0")}).IsEmpty());
  // One set rate, even a zero, is enough to make the set not empty.
  EXPECT_FALSE((CommissionRates{Dec(), Dec(), D("0")}).IsEmpty());
}

TEST(CommissionRates, RecordRoundTripKeepsUnsetAndRejectsUnreadableText) {
  // The three rates cover the three cases that must stay apart in the record: a value, unset and
  // zero.
  const CommissionRates rates{D("0.10"), Dec(), D("0")};
  const cosmos::staking::v1beta1::CommissionRates record = rates.ToProto();
  // The wire text is the value times 10^18 without a decimal point, so 0.10 becomes 1 followed by
  // 17 zeros.
  EXPECT_EQ(record.rate(), "100000000000000000");
  EXPECT_EQ(record.max_rate(), "");
  EXPECT_EQ(record.max_change_rate(), "0");
  auto back = CommissionRates::FromProto(record);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(back->rate.Equal(rates.rate));
  EXPECT_TRUE(back->max_rate.IsNil());
  EXPECT_FALSE(back->max_change_rate.IsNil());

  cosmos::staking::v1beta1::CommissionRates bad = record;
  // A decimal point isn't allowed in wire text, so this must fail although 0.1 would be a fine
  // rate.
  bad.set_max_change_rate("0.1");
  EXPECT_FALSE(CommissionRates::FromProto(bad).has_value());
}

// Expectations from testdata/reference.py (exact fractions); the last change was more than a day ago.
TEST(Commission, ValidateNewRateLimitsOnlyAnIncrease) {
  struct Case {
    const char* rate;
    const char* max_rate;
    const char* max_change;
    const char* new_rate;
    uint32_t code;
  };
  // An unset current rate counts as zero, so a limit of 0.01 allows a new rate of 0.01 and no
  // more. In the last row the rise is 0.123456789012345680 - 0.123456789012345678, exactly the
  // limit of two smallest steps; any rounding would show here.
  const Case cases[] = {
      // rate, max rate, max change rate, new rate, staking code (0: passes)
      {"0.10", "0.20", "0.01", "0.05", 0},
      {"0.10", "0.20", "0.01", "0.11", 0},
      {"0.10", "0.20", "0.01", "0.110000000000000001", 15},
      {"0.10", "0.20", "0.01", "0.09", 0},
      {"0.10", "0.20", "0.01", "0", 0},
      {"0.10", "0.20", "0.01", "-0.000000000000000001", 9},
      {"0.10", "0.20", "0.20", "0.200000000000000001", 11},
      {"0.10", "0.20", "0.20", "0.20", 0},
      {"0.19", "0.20", "0.01", "0.20", 0},
      {nullptr, "0.20", "0.01", "0.01", 0},
      {nullptr, "0.20", "0.01", "0.010000000000000001", 15},
      {"0.123456789012345678", "1", "0.000000000000000002", "0.12345678901234568", 0},
  };
  const google::protobuf::Timestamp updated = At(1'700'000'000);
  // Two days clear the 24-hour rule, leaving the rate rules alone to decide each case.
  const google::protobuf::Timestamp block = At(1'700'000'000 + 2 * kDay);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.rate ? c.rate : "unset") << " -> " << c.new_rate);
    EXPECT_EQ(CodeOf(Rates(c.rate, c.max_rate, c.max_change, updated).ValidateNewRate(D(c.new_rate), block)), c.code);
  }
}

TEST(Commission, ValidateNewRateWaitsAFullDayInSaturatingNanoseconds) {
  struct Case {
    google::protobuf::Timestamp updated;
    google::protobuf::Timestamp block;
    bool passes;
    const char* why;
  };
  const int64_t t = 1'700'000'000;
  // In the row that crosses a second, 86401 s less 999'999'999 ns leaves 24 h and 1 ns. The last
  // two rows are too far apart for int64 nanoseconds; a wrapped difference could change sign and
  // turn the outcome round.
  const Case cases[] = {
      {At(t), At(t + kDay - 1, 999'999'999), false, "one nanosecond short of 24 h"},
      {At(t), At(t + kDay), true, "exactly 24 h"},
      {At(t, 999'999'999), At(t + kDay, 999'999'999), true, "exactly 24 h, nanoseconds on both sides"},
      {At(t, 999'999'999), At(t + kDay + 1, 0), true, "24 h and one nanosecond, across a second"},
      {At(t), At(t + kDay - 60), false, "23 h 59 min"},
      {At(t), At(t), false, "no time at all"},
      {At(t + 1), At(t), false, "block time before the update"},
      {At(kYear1), At(kYear9999, 999'999'999), true, "year 1 to year 9999 saturates at the int64 maximum"},
      {At(kYear9999, 999'999'999), At(kYear1), false, "year 9999 back to year 1 saturates at the minimum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // 0.105 is a rise of 0.005, within the limit of 0.01 and below the maximum of 0.20, so only
    // the time can make this fail.
    const auto result = Rates("0.10", "0.20", "0.01", c.updated).ValidateNewRate(D("0.105"), c.block);
    EXPECT_EQ(CodeOf(result), c.passes ? 0u : 12u);
  }
}

TEST(Commission, TooEarlyWinsWhateverTheNewRate) {
  const Commission commission = Rates("0.10", "0.20", "0.01", At(1'000));
  const google::protobuf::Timestamp soon = At(1'000 + kDay - 60);
  // Given enough time, -1 would fail as negative, 5 as above the maximum, and 0.10 would pass; 23
  // h 59 min after the update all three must give the time error.
  for (const char* new_rate : {"-1", "5", "0.10"}) {
    SCOPED_TRACE(new_rate);
    const auto result = commission.ValidateNewRate(D(new_rate), soon);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), "commission cannot be changed more than once in 24h");
  }
}

TEST(Commission, RatesReadDirectlyFromTheRecord) {
  cosmos::staking::v1beta1::Commission record;
  // The maximum change rate is deliberately left out of the record, so the checks below also cover
  // an unset field.
  record.mutable_commission_rates()->set_rate(D("0.1").Marshal());
  record.mutable_commission_rates()->set_max_rate(D("0.2").Marshal());
  *record.mutable_update_time() = At(42, 7);
  auto commission = Commission::FromProto(record);
  ASSERT_TRUE(commission.has_value());
  EXPECT_EQ(commission->Rate().String(), "0.100000000000000000");
  EXPECT_EQ(commission->MaxRate().String(), "0.200000000000000000");
  EXPECT_EQ(commission->MaxChangeRate().String(), "<nil>");
  EXPECT_EQ(commission->update_time.seconds(), 42);
  EXPECT_EQ(commission->update_time.nanos(), 7);
  // Comparing serialized bytes shows that the unset rate wasn't turned into a written zero on the
  // way.
  EXPECT_EQ(commission->ToProto().SerializeAsString(), record.SerializeAsString());
}

TEST(Commission, BothFieldsAreAlwaysWritten) {
  // Uses the codec's Marshal, not protobuf's SerializeAsString, which would leave out the empty
  // rates and the unset timestamp.
  auto bytes = codec::types::Marshal(cosmos::staking::v1beta1::Commission());
  ASSERT_TRUE(bytes.has_value()) << bytes.error().text();
  // Rates of "0" each inside field 1, then an empty timestamp as field 2.
  const std::string rates = std::string("\x0a\x01" "0" "\x12\x01" "0" "\x1a\x01" "0", 9);
  // The explicit lengths matter: the last literal ends in a zero byte, which std::string would
  // drop if it measured the text itself.
  EXPECT_EQ(platform::ToString(*bytes), std::string("\x0a\x09", 2) + rates + std::string("\x12\x00", 2));
}

}  // namespace
}  // namespace sdk::x::staking::types
