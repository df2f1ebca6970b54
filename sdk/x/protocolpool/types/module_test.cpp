// The protocol-pool schemas, read back from the compiled descriptors.
#include <gtest/gtest.h>

#include "sdk/x/modules_fixture_test.h"

namespace sdk::x::protocolpool::types {
namespace {

using namespace fixture;

constexpr const char* kTypes = "cosmos/protocolpool/v1/types.proto";
constexpr const char* kGenesis = "cosmos/protocolpool/v1/genesis.proto";
constexpr const char* kTx = "cosmos/protocolpool/v1/tx.proto";

// Each row gives the message name, its file, the signer field, the amino name and the numbered
// fields. An empty field list stands for a message without fields; of the responses here, only
// MsgCancelContinuousFundResponse has some. The recipient is acc in the continuous-fund messages
// but a plain string in MsgCommunityPoolSpend, so the rows cannot be made uniform without failing
// against the descriptors.
const Schema kSchemas[] = {
    {"cosmos.protocolpool.v1.ContinuousFund", kTypes, "", "",
     "1 recipient acc; 2 percentage Dec nn; 3 expiry Timestamp"},
    {"cosmos.protocolpool.v1.Params", kTypes, "", "",
     "1 enabled_distribution_denoms repeated string; 2 distribution_frequency uint64"},
    {"cosmos.protocolpool.v1.GenesisState", kGenesis, "", "",
     "1 continuous_funds repeated ContinuousFund nn; 2 params Params nn"},
    {"cosmos.protocolpool.v1.MsgFundCommunityPool", kTx, "depositor", "", "1 depositor acc; 2 amount repeated Coin"},
    {"cosmos.protocolpool.v1.MsgFundCommunityPoolResponse", kTx, "", "", ""},
    {"cosmos.protocolpool.v1.MsgCommunityPoolSpend", kTx, "authority", "",
     "1 authority acc; 2 recipient string; 3 amount repeated Coin"},
    {"cosmos.protocolpool.v1.MsgCommunityPoolSpendResponse", kTx, "", "", ""},
    {"cosmos.protocolpool.v1.MsgCreateContinuousFund", kTx, "authority", "",
     "1 authority acc; 2 recipient acc; 3 percentage Dec nn; 4 expiry Timestamp"},
    {"cosmos.protocolpool.v1.MsgCreateContinuousFundResponse", kTx, "", "", ""},
    {"cosmos.protocolpool.v1.MsgCancelContinuousFund", kTx, "authority", "", "1 authority acc; 2 recipient acc"},
    {"cosmos.protocolpool.v1.MsgCancelContinuousFundResponse", kTx, "", "",
     "1 canceled_time Timestamp nn; 2 canceled_height uint64; 3 recipient acc"},
    {"cosmos.protocolpool.v1.MsgUpdateParams", kTx, "authority", "", "1 authority acc; 2 params Params nn"},
    {"cosmos.protocolpool.v1.MsgUpdateParamsResponse", kTx, "", "", ""},
};

TEST(ProtocolPoolSchemas, ReadBackFromTheCompiledDescriptors) { ExpectSchemas(kSchemas); }

// The reverse of the test above: that one starts from the table, this one from the files, so a
// message added to one of the three files without a row is caught here.
TEST(ProtocolPoolSchemas, TheFilesHoldExactlyTheTabledMessages) {
  for (const char* file : {kTypes, kGenesis, kTx}) {
    SCOPED_TRACE(file);
    // The whole table is passed for every file, since each row names the file it belongs to.
    ExpectFileHoldsOnly(file, kSchemas);
  }
}

}  // namespace
}  // namespace sdk::x::protocolpool::types
