/*
 * Checks that a service's name and schema path are enough to make its methods' requests and
 * responses resolvable through an interface registry. Each scenario starts with a fresh registry
 * that knows the two interfaces, registers a description, and then lists implementations or
 * resolves type URLs. Descriptions with a missing or wrong part must stop the program with a
 * message naming the service.
 */
#include "sdk/types/msgservice/msg_service.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "sdk/types/tx/records/interfaces.h"
#include "tests/support/program_stop.h"
#include "vyrop/test/msgservice.pb.h"

namespace sdk::types::msgservice {
namespace {

using codec::types::InterfaceRegistry;

// Sets up both interfaces before any service is registered, under the names that the listings
// below ask for.
std::unique_ptr<InterfaceRegistry> Registry() {
  auto registry = InterfaceRegistry::New();
  registry->RegisterInterface<codec::types::Msg>("cosmos.base.v1beta1.Msg");
  registry->RegisterInterface<tx::records::MsgResponse>("cosmos.tx.v1beta1.MsgResponse");
  return registry;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(RegisterMsgServiceDesc, EveryMethodBecomesAMsgAndAResponse) {
  auto registry = Registry();
  // MsgPing is registered by hand first, so the service registration meets it a second time; the
  // count of two below shows that it is not listed twice.
  registry->RegisterImplementations<codec::types::Msg, vyrop::test::msgservice::MsgPing>();
  RegisterMsgServiceDesc(*registry, {"vyrop.test.msgservice.Msg", "vyrop/test/msgservice.proto"});

  const auto msgs = registry->ListImplementations("cosmos.base.v1beta1.Msg");
  EXPECT_EQ(msgs.size(), 2u);
  EXPECT_TRUE(Contains(msgs, "/vyrop.test.msgservice.MsgPing"));
  EXPECT_TRUE(Contains(msgs, "/vyrop.test.msgservice.MsgPong"));
  const auto responses = registry->ListImplementations("cosmos.tx.v1beta1.MsgResponse");
  EXPECT_EQ(responses.size(), 2u);
  EXPECT_TRUE(Contains(responses, "/vyrop.test.msgservice.MsgPongResponse"));

  auto resolved = registry->Resolve("/vyrop.test.msgservice.MsgPongResponse");
  ASSERT_TRUE(resolved) << resolved.error().text();
  EXPECT_EQ((*resolved)->Proto().GetDescriptor()->full_name(), "vyrop.test.msgservice.MsgPongResponse");
  // The resolved message has no fields set, so it serializes to zero bytes.
  EXPECT_EQ((*resolved)->Proto().ByteSizeLong(), 0u);

  // A second registration of the same service changes nothing.
  RegisterMsgServiceDesc(*registry, {"vyrop.test.msgservice.Msg", "vyrop/test/msgservice.proto"});
  EXPECT_EQ(registry->ListImplementations("cosmos.base.v1beta1.Msg").size(), 2u);
}

TEST(RegisterMsgServiceDesc, ServiceNameWithoutADotIsLookedUpWhole) {
  auto registry = Registry();
  // These messages have no package, so their type URLs are "/" followed by the bare message name.
  RegisterMsgServiceDesc(*registry, {"VyropTestUnpackagedMsg", "vyrop/test/msgservice_unpackaged.proto"});
  EXPECT_TRUE(registry->Resolve("/VyropTestUnpackagedRequest"));
  EXPECT_TRUE(registry->Resolve("/VyropTestUnpackagedResponse"));
}

TEST(RegisterMsgServiceDesc, BadDescriptionsStop) {
  struct Case { ServiceDesc sd; std::string message; };
  // Each case gets one step further than the last: no path at all, a path with no registered file,
  // then a real file that lacks the service.
  const Case cases[] = {
      {{"vyrop.test.msgservice.Msg", std::nullopt}, "metadata of MsgService vyrop.test.msgservice.Msg is not a proto file path"},
      {{"vyrop.test.msgservice.Msg", "vyrop/test/none.proto"}, "error unzipping file description for MsgService vyrop.test.msgservice.Msg"},
      {{"vyrop.test.msgservice.Nope", "vyrop/test/msgservice.proto"}, "service vyrop.test.msgservice.Nope not found in file vyrop/test/msgservice.proto"},
  };
  for (const auto& c : cases) {
    auto registry = Registry();
    EXPECT_PROGRAM_STOP(RegisterMsgServiceDesc(*registry, c.sd), c.message);
  }
}

}  // namespace
}  // namespace sdk::types::msgservice
