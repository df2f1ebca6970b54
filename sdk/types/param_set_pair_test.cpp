/*
 * Checks the type-erased parameter value, the conversions between protobuf durations and
 * nanoseconds, and the pair that ties a key to a borrowed field and its rule. The value tests come
 * first because the pair builds on them: a rule reads its input through ParamAs, and a mismatch
 * surfaces as the same error text that SetValue gives. The duration tests work at the edges of
 * int64, where a conversion either fits exactly or has to saturate.
 */
#include "sdk/types/param_set_pair.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace sdk::types {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

google::protobuf::Duration Proto(int64_t seconds, int32_t nanos) {
  google::protobuf::Duration d;
  d.set_seconds(seconds);
  d.set_nanos(nanos);
  return d;
}

TEST(ParamValue, EveryAlternativeHasItsFixedTypeName) {
  EXPECT_EQ(ParamTypeName(Duration{5}), "time.Duration");
  EXPECT_EQ(ParamTypeName(uint32_t{5}), "uint32");
  EXPECT_EQ(ParamTypeName(uint64_t{5}), "uint64");
  EXPECT_EQ(ParamTypeName(int64_t{5}), "int64");
  EXPECT_EQ(ParamTypeName(true), "bool");
  EXPECT_EQ(ParamTypeName(std::string("x")), "string");
  EXPECT_EQ(ParamTypeName(NewDec(1)), "math.LegacyDec");
  EXPECT_EQ(ParamTypeName(SendEnabledList{{"uvyr", true}}), "[]*types.SendEnabled");
  EXPECT_EQ(InvalidParamType(std::string("x")).text(), "invalid parameter type: string");
}

TEST(ParamValue, ParamAsChecksTheAlternative) {
  const ParamValue value = uint32_t{7};
  auto held = ParamAs<uint32_t>(value);
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(**held, 7u);
  // uint32 and uint64 are different parameter types, not widenings of each other.
  auto wider = ParamAs<uint64_t>(value);
  ASSERT_FALSE(wider.has_value());
  EXPECT_EQ(wider.error().text(), "invalid parameter type: uint32");
}

TEST(Duration, ProtoToNanosecondsSaturatesAtTheInt64Limits) {
  struct Case {
    int64_t seconds;
    int32_t nanos;
    int64_t want;
  };
  // The limits follow from 9'223'372'036 · 10^9 + 854'775'807 = 2^63 - 1. The negative side
  // reaches one nanosecond further, so -854'775'808 still fits exactly while +854'775'808 already
  // saturates.
  const Case cases[] = {
      {0, 0, 0},
      {90, 5, 90'000'000'005},
      {-1, -500'000'000, -1'500'000'000},
      // The largest counts that still fit, and one nanosecond beyond each.
      {9'223'372'036, 854'775'807, kMax},
      {9'223'372'036, 854'775'808, kMax},
      {-9'223'372'036, -854'775'808, kMin},
      {-9'223'372'036, -854'775'809, kMin},
      // Seconds whose nanosecond count would overflow 64 bits.
      {9'223'372'037, 0, kMax},
      {kMax, 999'999'999, kMax},
      {kMin, -999'999'999, kMin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << "s " << c.nanos << "ns");
    EXPECT_EQ(DurationFromProto(Proto(c.seconds, c.nanos)).nanoseconds, c.want);
  }
}

TEST(Duration, NanosecondsToProtoKeepsOneSign) {
  // With -1 the seconds are zero and the sign sits in the nanos alone, which the two sign checks
  // below allow. kMin has no positive counterpart in int64, so a conversion that negated it first
  // would overflow.
  for (int64_t nanos : {int64_t{0}, int64_t{1'500'000'000}, int64_t{-1'500'000'000}, int64_t{-1}, kMax, kMin}) {
    SCOPED_TRACE(nanos);
    const google::protobuf::Duration proto = DurationToProto(Duration{nanos});
    EXPECT_FALSE(proto.seconds() > 0 && proto.nanos() < 0);
    EXPECT_FALSE(proto.seconds() < 0 && proto.nanos() > 0);
    EXPECT_EQ(DurationFromProto(proto).nanoseconds, nanos);
  }
}

// A rule in the form the pair expects: the type check comes first, so the comparison runs on an
// int64_t and a bool or uint64_t ends with the type error. In `**v` the first star opens the
// result and the second follows the pointer into `value`.
platform::Result<void> PositiveInt64(const ParamValue& value) {
  auto v = ParamAs<int64_t>(value);
  if (!v) return v.error();
  if (**v <= 0) return platform::Error("not positive");
  return platform::Ok();
}

TEST(ParamSetPair, SetsTheBorrowedFieldOnlyWithItsOwnType) {
  int64_t field = 3;
  // T is named explicitly because it cannot be deduced from lambdas passed as std::function. Both
  // lambdas capture `field` by reference, so `field` has to outlive the pair.
  const ParamSetPair pair = ParamSetPair::Bind<int64_t>(
      "Window", [&]() -> platform::Result<int64_t> { return field; }, [&](const int64_t& v) { field = v; },
      PositiveInt64);
  EXPECT_EQ(pair.Key(), "Window");

  ASSERT_TRUE(pair.SetValue(int64_t{9}).has_value());
  EXPECT_EQ(field, 9);
  auto value = pair.Value();
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(std::get<int64_t>(*value), 9);

  // The number 4 would fit an int64_t, but the held alternative decides and not the range, so the
  // field keeps its 9.
  auto wrong = pair.SetValue(uint64_t{4});
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().text(), "invalid parameter type: uint64");
  EXPECT_EQ(field, 9);
  // The pair hands values to its rule as they are.
  EXPECT_EQ(pair.Validate(true).error().text(), "invalid parameter type: bool");
  // Zero is refused by the rule when Validate is called; SetValue does not consult the rule, so a
  // caller has to validate first.
  EXPECT_EQ(pair.Validate(int64_t{0}).error().text(), "not positive");
  EXPECT_TRUE(pair.Validate(int64_t{1}).has_value());
}

}  // namespace
}  // namespace sdk::types
