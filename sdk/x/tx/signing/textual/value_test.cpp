/*
 * Checks that field values survive the trip from a message through Value and into another message,
 * that type names and refusals have their exact texts, and that coerceToMessage copies between
 * generated and dynamic messages of one type. Whole messages are compared by their serialized
 * bytes, which covers all fields at once.
 */
#include "sdk/x/tx/signing/textual/value.h"

#include <google/protobuf/duration.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <gtest/gtest.h>

#include "sdk/x/tx/signing/textual/coerce.h"
#include "vyrop/test/unknownproto.pb.h"

namespace sdk::x::tx::signing::textual {
namespace {

using google::protobuf::DynamicMessageFactory;
using google::protobuf::Message;

// Gives null for a name that Scalars does not declare, and the functions under test use the
// pointer without a check.
const google::protobuf::FieldDescriptor* Field(const char* name) {
  return vyrop::test::Scalars::descriptor()->FindFieldByName(name);
}

TEST(Value, FieldsReadAndWriteBack) {
  vyrop::test::Scalars in;
  in.set_i32(-3);
  in.set_i64(-4);
  in.set_u32(5);
  in.set_u64(6);
  in.set_flag(true);
  in.set_kind(vyrop::test::KIND_ONE);
  in.set_dbl(1.5);
  in.set_flt(2.5f);
  in.set_text("t");
  // The length is needed because the literal starts with a zero byte, which would otherwise end it
  // at once.
  in.set_blob(std::string("\x00\x01", 2));
  in.add_counts(7);
  in.add_counts(8);
  vyrop::test::Scalars out;
  const auto* descriptor = vyrop::test::Scalars::descriptor();
  // Goes through the descriptor instead of a list of names, so a field added to Scalars is tried
  // as well, with its default if it is not set above.
  for (int i = 0; i < descriptor->field_count(); ++i) {
    const auto* field = descriptor->field(i);
    ASSERT_TRUE(SetFieldValue(out, field, FieldValue(in, field))) << field->name();
  }
  EXPECT_EQ(out.SerializeAsString(), in.SerializeAsString());
  // The round trip alone would not show which alternative was held, so one field each of bytes,
  // enumeration and repeated kind is looked at directly.
  EXPECT_EQ(*FieldValue(in, Field("blob")).get<platform::Bytes>(), (platform::Bytes{0, 1}));
  EXPECT_EQ(FieldValue(in, Field("kind")).get<EnumNumber>()->number, 1);
  EXPECT_EQ(FieldValue(in, Field("counts")).get<Value::List>()->size(), 2u);
}

TEST(Value, TypeNamesAndMismatches) {
  struct Case { Value value; const char* name; };
  // Empty bytes and an empty list still have their own names; only the default value is "<nil>".
  const Case cases[] = {
      {Value(), "<nil>"},
      {Value::Bool(true), "bool"},
      {Value::Uint64(1), "uint64"},
      {Value::String("a"), "string"},
      {Value::Bytes({}), "bytes"},
      {Value::Enum(1), "enum"},
      {Value::ListOf({}), "list"},
      {Value::Message(std::make_shared<google::protobuf::Duration>()), "google.protobuf.Duration"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.TypeName(), c.name);

  vyrop::test::Scalars message;
  struct Mismatch { const char* field; Value value; const char* text; };
  // No row is saved by a value that would fit: 1 suits a uint64 but is held as int64, and empty
  // bytes are still not a string. For "counts" the element type is right, but a repeated field
  // takes only a list.
  const Mismatch mismatches[] = {
      {"u64", Value::Int64(1), "cannot set uint64 field vyrop.test.Scalars.u64 to a int64 value"},
      {"blob", Value::String("a"), "cannot set bytes field vyrop.test.Scalars.blob to a string value"},
      {"text", Value::Bytes({}), "cannot set string field vyrop.test.Scalars.text to a bytes value"},
      {"counts", Value::Uint64(1), "cannot set uint64 field vyrop.test.Scalars.counts to a uint64 value"},
      {"kind", Value::Int32(1), "cannot set enum field vyrop.test.Scalars.kind to a int32 value"},
  };
  for (const auto& c : mismatches) {
    auto done = SetFieldValue(message, Field(c.field), c.value);
    ASSERT_FALSE(done.has_value()) << c.field;
    EXPECT_EQ(done.error().text(), c.text);
  }
}

TEST(CoerceToMessage, CopiesByClassOrByFieldName) {
  vyrop::test::Nest nest;
  // The name, the nested message of the same type and the list inside another message make the
  // copy go through scalar, message and repeated fields.
  nest.set_name("n");
  nest.mutable_child()->set_name("child");
  nest.mutable_scalars()->add_counts(9);

  // A dynamic message of the same type reads into the generated class and back.
  DynamicMessageFactory factory;
  // Same descriptor as the generated Nest but another C++ class, so the copy cannot rest on a cast
  // to the source's class.
  std::unique_ptr<Message> dynamic(factory.GetPrototype(vyrop::test::Nest::descriptor())->New());
  ASSERT_TRUE(dynamic->ParseFromString(nest.SerializeAsString()));
  vyrop::test::Nest wanted;
  // The old name has to give way to "n"; otherwise the bytes below differ.
  wanted.set_name("stale");
  ASSERT_TRUE(coerceToMessage(*dynamic, wanted));
  EXPECT_EQ(wanted.SerializeAsString(), nest.SerializeAsString());
  // The opposite direction, from the generated class into a fresh dynamic message.
  std::unique_ptr<Message> back(factory.GetPrototype(vyrop::test::Nest::descriptor())->New());
  ASSERT_TRUE(coerceToMessage(nest, *back));
  EXPECT_EQ(back->SerializeAsString(), nest.SerializeAsString());

  vyrop::test::Nest same;
  // Here both ends are the generated class.
  ASSERT_TRUE(coerceToMessage(nest, same));
  EXPECT_EQ(same.SerializeAsString(), nest.SerializeAsString());

  google::protobuf::Duration duration;
  // The target's type is the one reported as wanted and the source's as got.
  auto mismatch = coerceToMessage(nest, duration);
  ASSERT_FALSE(mismatch.has_value());
  EXPECT_EQ(mismatch.error().text(),
            "cannot coerce message: want \"google.protobuf.Duration\", got \"vyrop.test.Nest\"");
}

}  // namespace
}  // namespace sdk::x::tx::signing::textual
