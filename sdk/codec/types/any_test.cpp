/*
 * Checks that packing keeps the URL, the encoding and the typed value together, that a null value
 * is refused, and that a trip through the generated Any drops the cached value alone.
 */
#include "sdk/codec/types/any.h"

#include <gtest/gtest.h>

#include "sdk/codec/types/marshal.h"
#include "vyrop/test/codec.pb.h"

namespace sdk::codec::types {
namespace {

TEST(Any, PacksWithTypeURLEncodingAndCachedValue) {
  vyrop::test::Amount coin;
  coin.set_denom("uvyr");
  const auto value = MakeMsg(coin);
  const auto any = Any::New(value);
  ASSERT_TRUE(any.has_value());
  EXPECT_EQ(any->type_url(), "/vyrop.test.Amount");
  EXPECT_EQ(any->value(), *Marshal(coin)) << "the normalised deterministic encoding";
  // Compares pointers: the Any shares the caller's object and does not copy it.
  EXPECT_EQ(any->cached_value(), value);
  EXPECT_EQ(MsgTypeURL(*value), "/vyrop.test.Amount");
  EXPECT_EQ(value->TypeName(), "vyrop.test.Amount");
  ASSERT_NE(RecordAs<vyrop::test::Amount>(*any->cached_value()), nullptr);
  // RecordAs answers a wrong record type with null instead of failing.
  EXPECT_EQ(RecordAs<vyrop::test::Holder>(*any->cached_value()), nullptr);
}

TEST(Any, PackingNothingFails) {
  const auto any = Any::New(nullptr);
  ASSERT_FALSE(any.has_value());
  EXPECT_EQ(any.error().text(),
            "expecting non nil value to create a new Any, failed packing protobuf message to Any");
}

TEST(Any, ConvertsToAndFromTheGeneratedAnyWithoutTheCache) {
  const auto packed = Any::New(MakeMsg(vyrop::test::Amount()));
  ASSERT_TRUE(packed.has_value());
  const google::protobuf::Any proto = packed->ToProto();
  EXPECT_EQ(proto.type_url(), "/vyrop.test.Amount");
  // An unset amount is encoded as "0": tag 0x12 is field 2, then length 1. The literal is split so
  // that the digit does not join the hex escape.
  EXPECT_EQ(proto.value(), std::string("\x12\x01" "0", 3));
  const Any back = Any::FromProto(proto);
  EXPECT_EQ(back.type_url(), packed->type_url());
  EXPECT_EQ(back.value(), packed->value());
  EXPECT_EQ(back.cached_value(), nullptr);
}

}  // namespace
}  // namespace sdk::codec::types
