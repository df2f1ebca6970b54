/*
 * Checks the JSON mapping on small test messages in both directions: default values, nested Any
 * values, the use of a caller's resolver, trailing text and refused input.
 */
#include "platform/proto_json.h"

#include <google/protobuf/any.pb.h>
#include <gtest/gtest.h>

#include "vyrop/test/aminojson.pb.h"

namespace platform::protojson {
namespace {

namespace t = vyrop::test::aminojson;

// Filled in by hand because the library's PackFrom would put a host name before the slash, while
// these tests want a URL that starts with it.
google::protobuf::Any Pack(const google::protobuf::Message& message) {
  google::protobuf::Any any;
  any.set_type_url("/" + message.GetDescriptor()->full_name());
  any.set_value(message.SerializeAsString());
  return any;
}

TEST(ProtoJSON, DeclaredNamesDefaultsAndAnyTypes) {
  t::Send send;
  send.set_from_address("a");
  auto json = Marshal(send);
  ASSERT_TRUE(json) << json.error().text();
  // Fields never set appear as an empty string and an empty list, since default values are written
  // unless the options say otherwise.
  EXPECT_EQ(*json, R"({"from_address":"a","to_address":"","amount":[]})");

  t::Holder holder;
  *holder.mutable_packed() = Pack(send);
  holder.set_kind(t::KIND_ONE);
  json = Marshal(holder);
  ASSERT_TRUE(json) << json.error().text();
  EXPECT_NE(json->find(R"("packed":{"@type":"/vyrop.test.aminojson.Send","from_address":"a","to_address":"","amount":[]})"),
            std::string::npos)
      << *json;
  EXPECT_NE(json->find(R"("kind":"KIND_ONE")"), std::string::npos) << *json;
  // The protobuf JSON mapping writes 64-bit integers as strings, hence the quotes around the zero.
  EXPECT_NE(json->find(R"("count":"0")"), std::string::npos) << *json;

  // Only the Any goes to the caller's resolver; field types never do.
  int asked = 0;
  const AnyResolver refuse = [&asked](std::string_view url) -> Result<const google::protobuf::Descriptor*> {
    ++asked;
    return Error("unable to resolve type URL " + std::string(url));
  };
  json = Marshal(holder, refuse);
  ASSERT_FALSE(json);
  EXPECT_NE(json.error().text().find("unable to resolve type URL /vyrop.test.aminojson.Send"), std::string::npos)
      << json.error().text();
  // One request for the one Any, although the holder has other fields. The plain message after it
  // contains no Any, so the refusing resolver does not disturb it.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Marshal(send, refuse));
}

TEST(ProtoJSON, ReadsTheFirstValueAndRefusesUnknownFields) {
  t::Holder holder;
  ASSERT_TRUE(Unmarshal(R"({"memo":"m","packed":{"@type":"/vyrop.test.aminojson.Send","from_address":"x"}} trailing)",
                        holder));
  EXPECT_EQ(holder.memo(), "m");
  t::Send send;
  // The Any holds its message in binary form, so it is parsed again to see that the JSON field
  // arrived.
  ASSERT_TRUE(send.ParseFromString(holder.packed().value()));
  EXPECT_EQ(send.from_address(), "x");
  EXPECT_EQ(holder.packed().type_url(), "/vyrop.test.aminojson.Send");

  EXPECT_FALSE(Unmarshal(R"({"memo":"m","nope":1})", holder));
  EXPECT_FALSE(Unmarshal(R"({"packed":{"@type":"/vyrop.test.Nope"}})", holder));
  EXPECT_FALSE(Unmarshal("", holder));
  // The memo "m" from the first call is gone: a refused text still clears the message.
  EXPECT_TRUE(holder.memo().empty());
}

}  // namespace
}  // namespace platform::protojson
