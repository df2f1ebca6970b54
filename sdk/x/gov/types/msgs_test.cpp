/*
 * Tests how MsgSubmitProposal stores its content and gets it back. The first test packs a text
 * proposal and then shows that two refused contents change nothing. The second sends a message
 * through its wire bytes, where the typed content is lost, and recovers it with a registry that
 * knows TextProposal.
 */
#include "sdk/x/gov/types/msgs.h"

#include <gtest/gtest.h>

#include "sdk/codec/types/marshal.h"
#include "sdk/x/gov/types/gov_fixture_test.h"

namespace sdk::x::gov::types {
namespace {

namespace pb = ::cosmos::gov::v1beta1;
using testing::GovRegistry;
using testing::TextRecord;

// A content that is not a protobuf message.
class PlainContent final : public Content {
 public:
  std::string GetDescription() const override { return "d"; }
  std::string GetTitle() const override { return "t"; }
  std::string ProposalRoute() const override { return "r"; }
  std::string ProposalType() const override { return "p"; }
  std::string String() const override { return "plain"; }
  platform::Result<void> ValidateBasic() const override { return platform::Ok(); }
};

TEST(GovMsgSubmitProposal, SetContentPacksProtobufContentsOnly) {
  MsgSubmitProposal msg;
  auto text = std::make_shared<TextProposal>(TextRecord("title", "description"));
  ASSERT_TRUE(msg.SetContent(text).has_value());
  EXPECT_EQ(msg.record().content().type_url(), "/cosmos.gov.v1beta1.TextProposal");
  // Compares pointers, not texts: GetContent hands back the same shared object that was packed.
  EXPECT_EQ(msg.GetContent(), text) << "the packed value itself";

  // A copy and not a reference, so that the later comparison would show a change to the record.
  const pb::MsgSubmitProposal before = msg.record();
  // PlainContent implements Content without being a ProtoMessage, so the cast in SetContent yields
  // null although the pointer is set.
  EXPECT_EQ(msg.SetContent(std::make_shared<PlainContent>()).error().text(), "can't proto marshal unnamed type");
  EXPECT_EQ(msg.SetContent(nullptr).error().text(), "can't proto marshal <nil>");
  EXPECT_EQ(msg.record().ShortDebugString(), before.ShortDebugString()) << "unchanged after a failure";
  EXPECT_EQ(msg.GetContent(), text);
}

TEST(GovMsgSubmitProposal, DecodedContentIsNoneUntilUnpacked) {
  MsgSubmitProposal sent;
  ASSERT_TRUE(sent.SetContent(std::make_shared<TextProposal>(TextRecord("title", "description"))).has_value());
  sent.SetInitialDeposit(sdk::types::Coins{sdk::types::NewInt64Coin("stake", 5), sdk::types::NewInt64Coin("uvyr", 10)});
  const sdk::types::AccAddress proposer(platform::Bytes(20, 0x01));
  sent.SetProposer(proposer);
  EXPECT_EQ(sent.record().proposer(), proposer.String());

  pb::MsgSubmitProposal record;
  // Bytes carry just the type URL and the packed value, so the record read back has no typed
  // content.
  ASSERT_TRUE(codec::types::Unmarshal(*codec::types::Marshal(sent.record()), record).has_value());
  MsgSubmitProposal received(record);
  EXPECT_EQ(received.GetContent(), nullptr);
  // Coins are plain fields of the record and can be read before UnpackInterfaces.
  auto deposit = received.GetInitialDeposit();
  ASSERT_TRUE(deposit.has_value());
  EXPECT_EQ(deposit->String(), "5stake,10uvyr");

  // The registry serves as the unpacker and finds TextProposal by the type URL under the Content
  // interface.
  ASSERT_TRUE(received.UnpackInterfaces(*GovRegistry()).has_value());
  ASSERT_NE(received.GetContent(), nullptr);
  EXPECT_EQ(received.GetContent()->GetTitle(), "title");
  EXPECT_EQ(received.GetContent()->ProposalType(), "Text");

  // A message without content unpacks without error and still has none afterwards.
  MsgSubmitProposal empty;
  EXPECT_TRUE(empty.UnpackInterfaces(*GovRegistry()).has_value());
  EXPECT_EQ(empty.GetContent(), nullptr);
}

}  // namespace
}  // namespace sdk::x::gov::types
