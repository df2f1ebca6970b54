/*
 * Checks the authz module from its error table up to its messages. Most grant tests pack a record
 * by hand, which leaves no typed value, so reading it fails until UnpackInterfaces has run against
 * the fixture's registry. Values set through SetAuthorization or SetMsgs keep their typed form and
 * are readable at once. Error texts are compared in full, so the wording and the order of wrapping
 * are held fixed too.
 */
#include <gtest/gtest.h>

#include "cosmos/bank/v1beta1/tx.pb.h"
#include "cosmos/staking/v1beta1/tx.pb.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/types/context_fixture_test.h"
#include "sdk/x/authz/errors.h"
#include "sdk/x/authz/generic_authorization.h"
#include "sdk/x/authz/grant.h"
#include "sdk/x/bank/types/send_authorization.h"
#include "tests/support/program_stop.h"

namespace sdk::x::authz {
namespace {

namespace errors = sdk::types::errors;
namespace bankpb = ::cosmos::bank::v1beta1;

// Nothing here registers the codes first, so the lookups hold only if startup has done it.
TEST(AuthzErrors, TheUsedCodesAreRegisteredAtStartupWithTheirTexts) {
  struct Case {
    const platform::Error& err;
    uint32_t code;
    const char* text;
  };
  const Case cases[] = {
      {ErrNoAuthorizationFound, 2, "authorization not found"},
      {ErrInvalidExpirationTime, 3, "expiration time of authorization should be more than current time"},
      {ErrUnknownAuthorizationType, 4, "unknown authorization type"},
      {ErrNoGrantKeyFound, 5, "grant key not found"},
      {ErrAuthorizationExpired, 6, "authorization expired"},
      {ErrGranteeIsGranter, 7, "grantee and granter should be different"},
      {ErrAuthorizationNumOfSigners, 9, "authorization can be given to msg with only one signer"},
      {ErrNegativeMaxTokens, 12, "max tokens should be positive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.err.text(), c.text);
    // An error without a registered kind gives null here, so this must hold before codespace and
    // code are read.
    ASSERT_TRUE(c.err.kind());
    EXPECT_EQ(c.err.kind()->codespace, "authz");
    EXPECT_EQ(c.err.kind()->code, c.code);
    EXPECT_TRUE(errors::IsRegistered("authz", c.code));
    // Each of them maps to gRPC status 2, the standard code for an unknown error, whatever its own
    // code is.
    EXPECT_EQ(errors::GRPCStatus(c.err).code, 2u);
  }
  // 1 and 13 lie just outside the used range; 8, 10 and 11 are the gaps within it.
  for (uint32_t unused : {1u, 8u, 10u, 11u, 13u}) EXPECT_FALSE(errors::IsRegistered("authz", unused)) << unused;
  // This is a second registration, so it stops on code 2, the first in the list.
  EXPECT_PROGRAM_STOP(RegisterErrors(), "error with code 2 is already registered: \"authorization not found\"");
}

GenericAuthorization Generic(std::string msg) {
  ::cosmos::authz::v1beta1::GenericAuthorization record;
  record.set_msg(std::move(msg));
  return GenericAuthorization(std::move(record));
}

TEST(GenericAuthorization, AcceptsAnyMessageAndChecksOnlyForAType) {
  const GenericAuthorization auth = Generic("/cosmos.bank.v1beta1.MsgSend");
  EXPECT_EQ(auth.MsgTypeURL(), "/cosmos.bank.v1beta1.MsgSend");
  // Carries the gas meter that is read after Accept to show that nothing was charged.
  sdk::types::fixture::TestExecutionContext ctx;
  // A message of another kind is accepted too: choosing the grant by message type is the caller's business.
  const codec::types::ProtoValue<::cosmos::staking::v1beta1::MsgDelegate> delegate;
  auto response = auth.Accept(ctx, delegate);
  ASSERT_TRUE(response.has_value());
  EXPECT_TRUE(response->Accept);
  EXPECT_FALSE(response->Delete);
  EXPECT_EQ(response->Updated, nullptr);
  EXPECT_EQ(ctx.meter().consumed(), 0u);

  EXPECT_TRUE(auth.ValidateBasic().has_value());
  // The text need not look like a type URL; only an empty one is refused.
  EXPECT_TRUE(Generic("anything at all").ValidateBasic().has_value());
  auto empty = Generic("").ValidateBasic();
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().text(), "msg type cannot be empty");
  // A plain error with no codespace or code, unlike the registered ones above.
  EXPECT_EQ(empty.error().kind(), nullptr);
}

// Holds a registry that knows just the types these tests unpack. A type URL outside it fails to
// unpack, which the tests with unknown entries rely on.
class Grants : public testing::Test {
 protected:
  Grants() : registry_(codec::types::InterfaceRegistry::New()) {
    // The interface comes first, then the types that may be unpacked as it. MsgSend is therefore
    // known as a message but not as an authorization.
    registry_->RegisterInterface<codec::types::Msg, codec::types::ProtoValue<bankpb::MsgSend>>(
        "cosmos.base.v1beta1.Msg");
    registry_->RegisterInterface<Authorization, bank::types::SendAuthorization, GenericAuthorization>(
        std::string(Authorization::kInterfaceName));
  }

  // Builds an Any from type URL and bytes alone, as if it had just been decoded, so it has no
  // cached value. The URL is a slash and the full name, such as /cosmos.bank.v1beta1.MsgSend.
  static codec::types::Any Packed(const google::protobuf::Message& message) {
    return codec::types::Any("/" + message.GetDescriptor()->full_name(), *codec::types::Marshal(message));
  }

  // The amount is passed as text so that a test can ask for "0", which packs and unpacks but fails
  // the authorization's own rule.
  static bankpb::SendAuthorization Limit(std::string amount) {
    bankpb::SendAuthorization record;
    auto* coin = record.add_spend_limit();
    coin->set_denom("uvyr");
    coin->set_amount(std::move(amount));
    return record;
  }

  std::unique_ptr<codec::types::InterfaceRegistry> registry_;
};

// Takes a grant through its states: no authorization, present but not unpacked, unpacked, and
// changed after unpacking.
TEST_F(Grants, TheAuthorizationIsReadOnlyOnceUnpacked) {
  pb::Grant record;
  Grant grant(record);
  EXPECT_EQ(grant.GetAuthorization().error().text(), "authorization is nil: invalid type");
  EXPECT_EQ(grant.ValidateBasic().error().text(), "authorization is nil: invalid type");
  EXPECT_TRUE(grant.UnpackInterfaces(*registry_).has_value()) << "an absent authorization unpacks";

  *record.mutable_authorization() = Packed(Limit("5")).ToProto();
  // The earlier `grant` holds its own copy of the record and does not see the new authorization,
  // so another one is built.
  Grant decoded(record);
  auto never_unpacked = decoded.GetAuthorization();
  ASSERT_FALSE(never_unpacked.has_value());
  EXPECT_TRUE(errors::Is(never_unpacked.error(), errors::ErrInvalidType));
  // The second <nil> stands for the missing cached value: the bytes are there, but no object has
  // been made from them.
  EXPECT_EQ(never_unpacked.error().text(), "expected <nil>, got <nil>: invalid type");

  ASSERT_TRUE(decoded.UnpackInterfaces(*registry_).has_value());
  auto auth = decoded.GetAuthorization();
  ASSERT_TRUE(auth.has_value()) << auth.error().text();
  EXPECT_EQ((*auth)->MsgTypeURL(), "/cosmos.bank.v1beta1.MsgSend");
  EXPECT_TRUE(decoded.ValidateBasic().has_value());

  // The authorization's own rule, unchanged; the record changed afresh reads as not unpacked.
  *record.mutable_authorization() = Packed(Limit("0")).ToProto();
  Grant zero(record);
  // A zero limit unpacks without error; it is ValidateBasic that refuses it.
  ASSERT_TRUE(zero.UnpackInterfaces(*registry_).has_value());
  EXPECT_EQ(zero.ValidateBasic().error().text(), "spend limit must be positive: invalid coins");
  // Changes the bytes underneath the kept value. The type URL still matches, but the bytes for 7
  // differ from those for 0, so the kept value no longer counts.
  zero.mutable_record().mutable_authorization()->set_value(platform::ToString(*codec::types::Marshal(Limit("7"))));
  EXPECT_EQ(zero.GetAuthorization().error().text(), "expected <nil>, got <nil>: invalid type");
}

TEST_F(Grants, AValueThatIsNoAuthorizationIsNamed) {
  // A send message packed where an authorization belongs, as a caller might set it directly.
  pb::Grant record;
  Grant grant(record);
  // Any::New keeps the message as its cached value, which lets the error name the type instead of
  // printing <nil>.
  auto packed = codec::types::Any::New(codec::types::MakeMsg(bankpb::MsgSend{}));
  ASSERT_TRUE(packed.has_value());
  grant.SetAuthorizationAny(*packed);
  EXPECT_EQ(grant.GetAuthorization().error().text(), "expected <nil>, got cosmos.bank.v1beta1.MsgSend: invalid type");
  // The registry refuses it as an authorization.
  EXPECT_FALSE(grant.UnpackInterfaces(*registry_).has_value());
}

TEST_F(Grants, SetAuthorizationPacksOrLeavesTheRecordUnchanged) {
  MsgGrant msg;
  msg.mutable_record().set_granter("cosmos1granter");
  auto none = msg.SetAuthorization(nullptr);
  ASSERT_FALSE(none.has_value());
  EXPECT_TRUE(errors::Is(none.error(), errors::ErrPackAny));
  EXPECT_EQ(none.error().text(), "can't proto marshal <nil>: failed packing protobuf message to Any");
  // Merely asking for the mutable field would create an empty authorization, so this shows that
  // the failed call never got that far.
  EXPECT_FALSE(msg.record().grant().has_authorization());

  // Packing also keeps the object itself, so GetAuthorization works below without any unpacking.
  ASSERT_TRUE(msg.SetAuthorization(std::make_shared<GenericAuthorization>(Generic("/x.Y"))).has_value());
  EXPECT_EQ(msg.record().grant().authorization().type_url(), "/cosmos.authz.v1beta1.GenericAuthorization");
  auto auth = msg.GetAuthorization();
  ASSERT_TRUE(auth.has_value()) << auth.error().text();
  EXPECT_EQ((*auth)->MsgTypeURL(), "/x.Y");

  // Decoded afresh: nothing until unpacked.
  MsgGrant decoded(msg.record());
  EXPECT_EQ(decoded.GetAuthorization().error().text(), "expected <nil>, got <nil>: invalid type");
  ASSERT_TRUE(decoded.UnpackInterfaces(*registry_).has_value());
  EXPECT_EQ((*decoded.GetAuthorization())->MsgTypeURL(), "/x.Y");
  // GetGrant has to hand the kept value on; a Grant built from the record alone would read as not
  // unpacked.
  EXPECT_EQ((*decoded.GetGrant().GetAuthorization())->MsgTypeURL(), "/x.Y");
}

TEST_F(Grants, GenesisEntriesUnpackInOrderAndStopAtTheFirstError) {
  pb::GenesisState record;
  *record.add_authorization()->mutable_authorization() = Packed(Generic("/a.B").record()).ToProto();
  record.add_authorization();  // no authorization: accepted
  *record.add_authorization()->mutable_authorization() = Packed(Limit("3")).ToProto();
  GenesisState genesis(record);
  ASSERT_TRUE(genesis.UnpackInterfaces(*registry_).has_value());
  ASSERT_TRUE(genesis.AuthorizationAny(0)->cached_value());
  // An entry without an authorization gives no Any at all, rather than one with an empty cache.
  EXPECT_FALSE(genesis.AuthorizationAny(1).has_value());
  ASSERT_TRUE(genesis.AuthorizationAny(2)->cached_value());

  *record.mutable_authorization(1)->mutable_authorization() = codec::types::Any("/unknown.Type", {}).ToProto();
  // Entry 1 now has a type URL the registry does not know, between two entries that can be
  // unpacked.
  GenesisState bad(record);
  EXPECT_FALSE(bad.UnpackInterfaces(*registry_).has_value());
  EXPECT_TRUE(bad.AuthorizationAny(0)->cached_value()) << "the entry before the error is unpacked";
  EXPECT_FALSE(bad.AuthorizationAny(2)->cached_value()) << "the entry after it is not";

  // The last entry unpacks on its own, so its missing value above comes from the early stop and
  // not from its content.
  GrantAuthorization entry(record.authorization(2));
  ASSERT_TRUE(entry.UnpackInterfaces(*registry_).has_value());
  EXPECT_NE(dynamic_cast<const bank::types::SendAuthorization*>(entry.AuthorizationAny()->cached_value().get()),
            nullptr);
}

TEST_F(Grants, ExecGivesItsMessagesOnlyOnceAllAreUnpacked) {
  bankpb::MsgSend first;
  // Different addresses tell the two messages apart, so their order can be checked.
  first.set_to_address("cosmos1first");
  bankpb::MsgSend second;
  second.set_to_address("cosmos1second");

  pb::MsgExec record;
  *record.add_msgs() = Packed(first).ToProto();
  *record.add_msgs() = Packed(second).ToProto();
  MsgExec exec(record);
  auto not_unpacked = exec.GetMessages();
  ASSERT_FALSE(not_unpacked.has_value());
  EXPECT_TRUE(errors::Is(not_unpacked.error(), errors::ErrInvalidRequest));
  EXPECT_EQ(not_unpacked.error().text(), "messages contains *types.Any which is not a sdk.MsgRequest: invalid request");

  ASSERT_TRUE(exec.UnpackInterfaces(*registry_).has_value());
  auto msgs = exec.GetMessages();
  ASSERT_TRUE(msgs.has_value()) << msgs.error().text();
  ASSERT_EQ(msgs->size(), 2u);
  EXPECT_EQ(codec::types::RecordAs<bankpb::MsgSend>(*(*msgs)[0])->to_address(), "cosmos1first");
  EXPECT_EQ(codec::types::RecordAs<bankpb::MsgSend>(*(*msgs)[1])->to_address(), "cosmos1second");

  // One entry not unpacked fails with the same text.
  *exec.mutable_record().add_msgs() = Packed(first).ToProto();
  // Values are kept by position. The new entry has the same bytes as the first, but nothing is
  // kept at index 2, so the whole call fails and gives no partial list.
  EXPECT_EQ(exec.GetMessages().error().text(),
            "messages contains *types.Any which is not a sdk.MsgRequest: invalid request");

  // An unknown entry stops the unpacking there.
  pb::MsgExec unknown;
  *unknown.add_msgs() = codec::types::Any("/unknown.Msg", {}).ToProto();
  EXPECT_FALSE(MsgExec(unknown).UnpackInterfaces(*registry_).has_value());

  MsgExec built;
  // The typed message is kept while packing, so GetMessages needs no UnpackInterfaces.
  ASSERT_TRUE(built.SetMsgs({codec::types::MakeMsg(first)}).has_value());
  ASSERT_TRUE(built.GetMessages().has_value());
  EXPECT_EQ(built.GetMessages()->size(), 1u);
}

}  // namespace
}  // namespace sdk::x::authz
