// The authorization module's schemas: its messages stay out of the command's registry, so only their
// tables are checked here.
#include <gtest/gtest.h>

#include "sdk/x/modules_fixture_test.h"

namespace sdk::x::authz {
namespace {

using namespace fixture;

constexpr const char* kAuthzTx = "cosmos/authz/v1beta1/tx.proto";
constexpr const char* kAuthz = "cosmos/authz/v1beta1/authz.proto";
constexpr const char* kGenesis = "cosmos/authz/v1beta1/genesis.proto";
constexpr const char* kEvent = "cosmos/authz/v1beta1/event.proto";

// Each row gives a message's full name, the proto file it belongs to, two texts that may be empty,
// and its fields as number, name and type, parted by semicolons. So "2 msgs repeated Any" stands
// for field 2, msgs, a repeated Any, and an empty last text stands for a message without fields.
// The two event rows start at field 2.
const Schema kSchemas[] = {
    {"cosmos.authz.v1beta1.MsgGrant", kAuthzTx, "granter", "cosmos-sdk/MsgGrant",
     "1 granter acc; 2 grantee acc; 3 grant Grant nn keep"},
    {"cosmos.authz.v1beta1.MsgExec", kAuthzTx, "grantee", "cosmos-sdk/MsgExec", "1 grantee acc; 2 msgs repeated Any"},
    {"cosmos.authz.v1beta1.MsgRevoke", kAuthzTx, "granter", "cosmos-sdk/MsgRevoke",
     "1 granter acc; 2 grantee acc; 3 msg_type_url string"},
    {"cosmos.authz.v1beta1.MsgGrantResponse", kAuthzTx, "", "", ""},
    {"cosmos.authz.v1beta1.MsgExecResponse", kAuthzTx, "", "", "1 results repeated bytes"},
    {"cosmos.authz.v1beta1.MsgRevokeResponse", kAuthzTx, "", "", ""},
    {"cosmos.authz.v1beta1.GenericAuthorization", kAuthz, "", "cosmos-sdk/GenericAuthorization", "1 msg string"},
    {"cosmos.authz.v1beta1.Grant", kAuthz, "", "", "1 authorization Any; 2 expiration Timestamp"},
    {"cosmos.authz.v1beta1.GrantAuthorization", kAuthz, "", "",
     "1 granter acc; 2 grantee acc; 3 authorization Any; 4 expiration Timestamp"},
    {"cosmos.authz.v1beta1.GrantQueueItem", kAuthz, "", "", "1 msg_type_urls repeated string"},
    {"cosmos.authz.v1beta1.GenesisState", kGenesis, "", "", "1 authorization repeated GrantAuthorization nn keep"},
    {"cosmos.authz.v1beta1.EventGrant", kEvent, "", "", "2 msg_type_url string; 3 granter acc; 4 grantee acc"},
    {"cosmos.authz.v1beta1.EventRevoke", kEvent, "", "", "2 msg_type_url string; 3 granter acc; 4 grantee acc"},
};

TEST(AuthzSchemas, ReadBackFromTheCompiledDescriptors) { ExpectSchemas(kSchemas); }

// The whole table goes along with each of the four file names. The loop does not take its files
// from kSchemas, so rows for a fifth file need that file's constant added to this list too.
TEST(AuthzSchemas, EachFileHoldsExactlyTheTabledMessages) {
  for (const char* file : {kAuthzTx, kAuthz, kGenesis, kEvent}) ExpectFileHoldsOnly(file, kSchemas);
}

TEST(AuthzSchemas, TheTxFileDeclaresNoService) {
  // The generated pool knows the files compiled into the program and gives null for a name it does
  // not know.
  const auto* file = DescriptorPool::generated_pool()->FindFileByName(kAuthzTx);
  // ASSERT ends the test here, so a null file is not dereferenced on the next line.
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->service_count(), 0);
}

}  // namespace
}  // namespace sdk::x::authz
