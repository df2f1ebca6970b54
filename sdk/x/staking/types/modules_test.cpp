// The four modules' messages as the operator's registry sees them: schemas, Msg services, the
// registrations bank, staking, distribution, slashing, signer extraction and the encodings of the
// messages the operator builds.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cosmos/bank/v1beta1/authz.pb.h"
#include "cosmos/bank/v1beta1/tx.pb.h"
#include "cosmos/distribution/v1beta1/distribution.pb.h"
#include "cosmos/distribution/v1beta1/tx.pb.h"
#include "cosmos/slashing/v1beta1/tx.pb.h"
#include "cosmos/staking/v1beta1/authz.pb.h"
#include "cosmos/staking/v1beta1/tx.pb.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/codec/types/options.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/types/bech32_codec.h"
#include "sdk/types/math/coin.h"
#include "sdk/types/math/coin_proto.h"
#include "sdk/types/tx/records/interfaces.h"
#include "sdk/types/tx/records/register.h"
#include "sdk/x/bank/types/codec.h"
#include "sdk/x/bank/types/send_authorization.h"
#include "sdk/x/distribution/types/codec.h"
#include "sdk/x/distribution/types/proposal.h"
#include "sdk/x/slashing/types/codec.h"
#include "sdk/x/staking/types/authz.h"
#include "sdk/x/staking/types/codec.h"
#include "sdk/x/staking/types/msg.h"
#include "sdk/x/tx/signing/aminojson/amino_options.h"
#include "sdk/x/tx/signing/aminojson/encoder.h"
#include "sdk/x/tx/signing/context.h"

namespace sdk::x::staking::types {
namespace {

using codec::types::InterfaceRegistry;
using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;
using platform::Bytes;
using platform::ToString;
namespace aminojson = x::tx::signing::aminojson;
namespace bankpb = ::cosmos::bank::v1beta1;
namespace distrpb = ::cosmos::distribution::v1beta1;
namespace slashpb = ::cosmos::slashing::v1beta1;

// Gives null for a name that no .proto file linked into the binary declares.
const Descriptor* Find(const std::string& full_name) {
  return DescriptorPool::generated_pool()->FindMessageTypeByName(full_name);
}

// What a field's options say, in the notation of the message tables: type (or the scalar's kind),
// then nn, keep, lc, the amino field or oneof name, deprecated.
std::string Describe(const FieldDescriptor& field) {
  // The pieces are joined with single spaces at the end, so their order here is the order a table
  // row must use. The amount of MsgSend comes out as "3 amount repeated Coin nn keep lc".
  std::vector<std::string> parts = {std::to_string(field.number()), field.name()};
  if (field.is_repeated()) parts.push_back("repeated");
  const std::string scalar = codec::types::Scalar(field);
  const std::string custom = codec::types::CustomType(field);
  // Bytes storage is noted in front of the scalar name, since the scalars are otherwise held as
  // strings. A slashing fraction thus reads "bytes Dec" where a commission rate reads "Dec".
  if (field.type() == FieldDescriptor::TYPE_BYTES) parts.push_back("bytes");
  // The first branch that fits decides the type word. The scalar option goes before the protobuf
  // type, so an address held in a string field reads "acc" or "val" and not "string".
  if (scalar == codec::types::kScalarAddress) {
    parts.push_back("acc");
  } else if (scalar == codec::types::kScalarValidatorAddress) {
    parts.push_back("val");
  } else if (scalar == codec::types::kScalarInt) {
    // The short word stands for the scalar together with its usual custom type. Any other custom
    // type is spelled out, so the difference shows in the failure text instead of hiding behind
    // "Int".
    parts.push_back(custom == codec::types::kIntCustomType ? "Int" : "Int(customtype " + custom + ")");
  } else if (scalar == codec::types::kScalarDec) {
    parts.push_back(custom == codec::types::kDecCustomType ? "Dec" : "Dec(customtype " + custom + ")");
  } else if (!scalar.empty() || !custom.empty()) {
    // Catches a scalar not handled above, and a custom type without a scalar. Both values are
    // written in full, so such a field cannot pass for one of the short forms.
    parts.push_back("scalar " + scalar + " customtype " + custom);
  } else if (field.message_type() != nullptr) {
    // The short name without its package: "Coin", or "Validators" for a message nested in another.
    // Two types of the same short name in different packages would read alike.
    parts.push_back(field.message_type()->name());
  } else if (field.enum_type() != nullptr) {
    // As for messages, the pointer is null for a field of another type, which is what lets the
    // chain fall through to the plain types.
    parts.push_back(field.enum_type()->name());
  } else if (field.type() != FieldDescriptor::TYPE_BYTES) {
    // Plain scalars such as "string" or "uint32". Bytes is left out here because its word has
    // already been added above; without the condition it would appear twice.
    parts.push_back(field.type_name());
  }
  if (codec::types::IsNonNullable(field)) parts.push_back("nn");
  if (aminojson::DontOmitEmpty(field)) parts.push_back("keep");
  // One encoding is common enough in the tables to have a short mark. Others are written out with
  // their name, and a field without the option adds nothing.
  if (const auto encoding = aminojson::FieldEncoding(field); !encoding.empty()) {
    parts.push_back(encoding == "legacy_coins" ? "lc" : "encoding=" + encoding);
  }
  // Renamed fields show the JSON name beside the declared one, as in "1 validator_addr val keep
  // name=address".
  if (const auto name = aminojson::FieldName(field); !name.empty()) parts.push_back("name=" + name);
  if (const auto name = aminojson::OneofName(field); !name.empty()) parts.push_back("oneof=" + name);
  if (field.options().deprecated()) parts.push_back("deprecated");
  return fmt::format("{}", fmt::join(parts, " "));
}

std::string Describe(const Descriptor& message) {
  std::vector<std::string> fields;
  // Fields come in the order of declaration, which need not be the order of their numbers. A
  // message without fields gives an empty text, as most of the response rows expect.
  for (int i = 0; i < message.field_count(); ++i) fields.push_back(Describe(*message.field(i)));
  return fmt::format("{}", fmt::join(fields, "; "));
}

// One expected message, all in text so that a row can be compared directly with what the
// descriptors yield. An empty signer or amino_name says that the message has no such option.
struct Schema {
  const char* full_name;
  const char* file;
  const char* signer;  // the signer fields joined by ","
  const char* amino_name;
  // In the notation of Describe, fields separated by "; ".
  const char* fields;
};

// These paths must equal the names under which the .proto files were compiled, because the pool
// finds files by exact name. The schema rows, the services and the TxFiles resolver all use them.
constexpr const char* kBankTx = "cosmos/bank/v1beta1/tx.proto";
constexpr const char* kStakingTx = "cosmos/staking/v1beta1/tx.proto";
constexpr const char* kDistrTx = "cosmos/distribution/v1beta1/tx.proto";
constexpr const char* kSlashingTx = "cosmos/slashing/v1beta1/tx.proto";

// Every message of the four tx files, and the records and registered types they name.
const Schema kSchemas[] = {
    // The seven messages of the operator's operations.
    {"cosmos.bank.v1beta1.MsgSend", kBankTx, "from_address", "cosmos-sdk/MsgSend",
     "1 from_address acc; 2 to_address acc; 3 amount repeated Coin nn keep lc"},
    {"cosmos.staking.v1beta1.MsgDelegate", kStakingTx, "delegator_address", "cosmos-sdk/MsgDelegate",
     "1 delegator_address acc; 2 validator_address val; 3 amount Coin nn keep"},
    {"cosmos.staking.v1beta1.MsgUndelegate", kStakingTx, "delegator_address", "cosmos-sdk/MsgUndelegate",
     "1 delegator_address acc; 2 validator_address val; 3 amount Coin nn keep"},
    {"cosmos.staking.v1beta1.MsgCreateValidator", kStakingTx, "validator_address", "cosmos-sdk/MsgCreateValidator",
     "1 description Description nn keep; 2 commission CommissionRates nn keep; 3 min_self_delegation Int nn keep; "
     "4 delegator_address acc deprecated; 5 validator_address val; 6 pubkey Any; 7 value Coin nn keep"},
    {"cosmos.distribution.v1beta1.MsgWithdrawDelegatorReward", kDistrTx, "delegator_address",
     "cosmos-sdk/MsgWithdrawDelegationReward", "1 delegator_address acc; 2 validator_address val"},
    {"cosmos.distribution.v1beta1.MsgWithdrawValidatorCommission", kDistrTx, "validator_address",
     "cosmos-sdk/MsgWithdrawValCommission", "1 validator_address val"},
    {"cosmos.slashing.v1beta1.MsgUnjail", kSlashingTx, "validator_addr", "cosmos-sdk/MsgUnjail",
     "1 validator_addr val keep name=address"},
    // The other messages.
    {"cosmos.bank.v1beta1.MsgMultiSend", kBankTx, "inputs", "cosmos-sdk/MsgMultiSend",
     "1 inputs repeated Input nn keep; 2 outputs repeated Output nn keep"},
    {"cosmos.bank.v1beta1.MsgUpdateParams", kBankTx, "authority", "cosmos-sdk/x/bank/MsgUpdateParams",
     "1 authority acc; 2 params Params nn keep"},
    {"cosmos.bank.v1beta1.MsgSetSendEnabled", kBankTx, "authority", "cosmos-sdk/MsgSetSendEnabled",
     "1 authority acc; 2 send_enabled repeated SendEnabled; 3 use_default_for repeated string"},
    {"cosmos.staking.v1beta1.MsgEditValidator", kStakingTx, "validator_address", "cosmos-sdk/MsgEditValidator",
     "1 description Description nn keep; 2 validator_address val; 3 commission_rate Dec; 4 min_self_delegation Int"},
    {"cosmos.staking.v1beta1.MsgBeginRedelegate", kStakingTx, "delegator_address", "cosmos-sdk/MsgBeginRedelegate",
     "1 delegator_address acc; 2 validator_src_address val; 3 validator_dst_address val; 4 amount Coin nn keep"},
    {"cosmos.staking.v1beta1.MsgCancelUnbondingDelegation", kStakingTx, "delegator_address",
     "cosmos-sdk/MsgCancelUnbondingDelegation",
     "1 delegator_address acc; 2 validator_address val; 3 amount Coin nn keep; 4 creation_height int64"},
    {"cosmos.staking.v1beta1.MsgUpdateParams", kStakingTx, "authority", "cosmos-sdk/x/staking/MsgUpdateParams",
     "1 authority acc; 2 params Params nn keep"},
    {"cosmos.distribution.v1beta1.MsgSetWithdrawAddress", kDistrTx, "delegator_address",
     "cosmos-sdk/MsgModifyWithdrawAddress", "1 delegator_address acc; 2 withdraw_address acc"},
    {"cosmos.distribution.v1beta1.MsgFundCommunityPool", kDistrTx, "depositor", "cosmos-sdk/MsgFundCommunityPool",
     "1 amount repeated Coin nn keep lc; 2 depositor acc"},
    {"cosmos.distribution.v1beta1.MsgUpdateParams", kDistrTx, "authority", "cosmos-sdk/distribution/MsgUpdateParams",
     "1 authority acc; 2 params Params nn keep"},
    {"cosmos.distribution.v1beta1.MsgCommunityPoolSpend", kDistrTx, "authority",
     "cosmos-sdk/distr/MsgCommunityPoolSpend",
     "1 authority acc; 2 recipient string; 3 amount repeated Coin nn keep lc"},
    {"cosmos.distribution.v1beta1.MsgDepositValidatorRewardsPool", kDistrTx, "depositor",
     "cosmos-sdk/distr/MsgDepositValRewards",
     "1 depositor acc; 2 validator_address val; 3 amount repeated Coin nn keep lc"},
    {"cosmos.slashing.v1beta1.MsgUpdateParams", kSlashingTx, "authority", "cosmos-sdk/x/slashing/MsgUpdateParams",
     "1 authority acc; 2 params Params nn keep"},
    // Responses: empty but for four.
    {"cosmos.bank.v1beta1.MsgSendResponse", kBankTx, "", "", ""},
    {"cosmos.bank.v1beta1.MsgMultiSendResponse", kBankTx, "", "", ""},
    {"cosmos.bank.v1beta1.MsgUpdateParamsResponse", kBankTx, "", "", ""},
    {"cosmos.bank.v1beta1.MsgSetSendEnabledResponse", kBankTx, "", "", ""},
    {"cosmos.staking.v1beta1.MsgCreateValidatorResponse", kStakingTx, "", "", ""},
    {"cosmos.staking.v1beta1.MsgEditValidatorResponse", kStakingTx, "", "", ""},
    {"cosmos.staking.v1beta1.MsgDelegateResponse", kStakingTx, "", "", ""},
    {"cosmos.staking.v1beta1.MsgBeginRedelegateResponse", kStakingTx, "", "", "1 completion_time Timestamp nn"},
    {"cosmos.staking.v1beta1.MsgUndelegateResponse", kStakingTx, "", "",
     "1 completion_time Timestamp nn; 2 amount Coin nn"},
    {"cosmos.staking.v1beta1.MsgCancelUnbondingDelegationResponse", kStakingTx, "", "", ""},
    {"cosmos.staking.v1beta1.MsgUpdateParamsResponse", kStakingTx, "", "", ""},
    {"cosmos.distribution.v1beta1.MsgSetWithdrawAddressResponse", kDistrTx, "", "", ""},
    {"cosmos.distribution.v1beta1.MsgWithdrawDelegatorRewardResponse", kDistrTx, "", "",
     "1 amount repeated Coin nn keep lc"},
    {"cosmos.distribution.v1beta1.MsgWithdrawValidatorCommissionResponse", kDistrTx, "", "",
     "1 amount repeated Coin nn keep lc"},
    {"cosmos.distribution.v1beta1.MsgFundCommunityPoolResponse", kDistrTx, "", "", ""},
    {"cosmos.distribution.v1beta1.MsgUpdateParamsResponse", kDistrTx, "", "", ""},
    {"cosmos.distribution.v1beta1.MsgCommunityPoolSpendResponse", kDistrTx, "", "", ""},
    {"cosmos.distribution.v1beta1.MsgDepositValidatorRewardsPoolResponse", kDistrTx, "", "", ""},
    {"cosmos.slashing.v1beta1.MsgUnjailResponse", kSlashingTx, "", "", ""},
    {"cosmos.slashing.v1beta1.MsgUpdateParamsResponse", kSlashingTx, "", "", ""},
    // Records the messages embed.
    {"cosmos.staking.v1beta1.Description", "cosmos/staking/v1beta1/staking.proto", "", "",
     "1 moniker string; 2 identity string; 3 website string; 4 security_contact string; 5 details string"},
    {"cosmos.staking.v1beta1.CommissionRates", "cosmos/staking/v1beta1/staking.proto", "", "",
     "1 rate Dec nn keep; 2 max_rate Dec nn keep; 3 max_change_rate Dec nn keep"},
    {"cosmos.bank.v1beta1.Input", "cosmos/bank/v1beta1/bank.proto", "address", "",
     "1 address acc; 2 coins repeated Coin nn"},
    {"cosmos.bank.v1beta1.Output", "cosmos/bank/v1beta1/bank.proto", "", "", "1 address acc; 2 coins repeated Coin nn"},
    {"cosmos.bank.v1beta1.SendEnabled", "cosmos/bank/v1beta1/bank.proto", "", "", "1 denom string; 2 enabled bool"},
    {"cosmos.bank.v1beta1.Params", "cosmos/bank/v1beta1/bank.proto", "", "cosmos-sdk/x/bank/Params",
     "1 send_enabled repeated SendEnabled deprecated; 2 default_send_enabled bool"},
    {"cosmos.staking.v1beta1.Params", "cosmos/staking/v1beta1/staking.proto", "", "cosmos-sdk/x/staking/Params",
     "1 unbonding_time Duration nn; 2 max_validators uint32; 3 max_entries uint32; 4 historical_entries uint32; "
     "5 bond_denom string; 6 min_commission_rate Dec nn keep"},
    {"cosmos.distribution.v1beta1.Params", "cosmos/distribution/v1beta1/distribution.proto", "",
     "cosmos-sdk/x/distribution/Params",
     "1 community_tax Dec nn keep; 2 base_proposer_reward Dec nn keep deprecated; "
     "3 bonus_proposer_reward Dec nn keep deprecated; 4 withdraw_addr_enabled bool"},
    {"cosmos.slashing.v1beta1.Params", "cosmos/slashing/v1beta1/slashing.proto", "", "cosmos-sdk/x/slashing/Params",
     "1 signed_blocks_window int64; 2 min_signed_per_window bytes Dec nn; 3 downtime_jail_duration Duration nn; "
     "4 slash_fraction_double_sign bytes Dec nn; 5 slash_fraction_downtime bytes Dec nn"},
    // The types registered under Authorization and Content.
    {"cosmos.bank.v1beta1.SendAuthorization", "cosmos/bank/v1beta1/authz.proto", "", "cosmos-sdk/SendAuthorization",
     "1 spend_limit repeated Coin nn keep; 2 allow_list repeated acc"},
    {"cosmos.staking.v1beta1.StakeAuthorization", "cosmos/staking/v1beta1/authz.proto", "",
     "cosmos-sdk/StakeAuthorization",
     "1 max_tokens Coin; 2 allow_list Validators oneof=cosmos-sdk/StakeAuthorization/AllowList; "
     "3 deny_list Validators oneof=cosmos-sdk/StakeAuthorization/DenyList; 4 authorization_type AuthorizationType"},
    {"cosmos.staking.v1beta1.StakeAuthorization.Validators", "cosmos/staking/v1beta1/authz.proto", "", "",
     "1 address repeated val"},
    {"cosmos.distribution.v1beta1.CommunityPoolSpendProposal", "cosmos/distribution/v1beta1/distribution.proto", "", "",
     "1 title string; 2 description string; 3 recipient string; 4 amount repeated Coin nn"},
};

// Goes from the table to the descriptors. Each row is checked for file, signer, amino name and the
// full text of its fields.
TEST(Schemas, ReadBackFromTheCompiledDescriptors) {
  for (const auto& row : kSchemas) {
    SCOPED_TRACE(row.full_name);
    const Descriptor* message = Find(row.full_name);
    // Fatal, so a single missing message ends the whole test and the rows after it are not looked
    // at.
    ASSERT_NE(message, nullptr) << "not compiled";
    EXPECT_EQ(message->file()->name(), row.file);
    // A signer field need not be an address itself. MsgMultiSend names "inputs", a list of Input
    // records, and the row for Input in turn names "address".
    EXPECT_EQ(fmt::format("{}", fmt::join(codec::types::SignerFields(*message), ",")), row.signer);
    EXPECT_EQ(aminojson::AminoName(*message), row.amino_name);
    // One comparison covers the whole message, so a changed number, type, option or order shows up
    // as a difference between two readable texts.
    EXPECT_EQ(Describe(*message), row.fields);
  }
}

// Goes the other way, from the files to the table, to catch a message that was added to a tx file
// without a row.
TEST(Schemas, TheTxFilesHoldExactlyTheTabledMessages) {
  for (const char* path : {kBankTx, kStakingTx, kDistrTx, kSlashingTx}) {
    SCOPED_TRACE(path);
    const auto* file = DescriptorPool::generated_pool()->FindFileByName(path);
    ASSERT_NE(file, nullptr);
    // Counts the messages at the top level of the file; nested ones are not visited.
    for (int i = 0; i < file->message_type_count(); ++i) {
      const std::string name = file->message_type(i)->full_name();
      // A std::string against a C string compares the characters and not the pointers. The
      // expectation is not fatal, so one run lists all the messages without a row.
      EXPECT_TRUE(std::any_of(std::begin(kSchemas), std::end(kSchemas), [&](const Schema& s) {
        return name == s.full_name;
      })) << name;
    }
  }
}

TEST(Schemas, TheProposalIsDeprecatedAndTheAuthorizationTypesAreNamed) {
  // Deprecation of a whole message is an option on the message. Describe prints the option for
  // fields alone, so the table cannot express this one.
  EXPECT_TRUE(Find("cosmos.distribution.v1beta1.CommunityPoolSpendProposal")->options().deprecated());
  const auto* type = DescriptorPool::generated_pool()->FindEnumTypeByName("cosmos.staking.v1beta1.AuthorizationType");
  ASSERT_NE(type, nullptr);
  const char* const names[] = {"AUTHORIZATION_TYPE_UNSPECIFIED", "AUTHORIZATION_TYPE_DELEGATE",
                               "AUTHORIZATION_TYPE_UNDELEGATE", "AUTHORIZATION_TYPE_REDELEGATE",
                               "AUTHORIZATION_TYPE_CANCEL_UNBONDING_DELEGATION"};
  // Fixes the number of values, so that one added to the enum fails here instead of passing
  // unnoticed beyond the end of the names.
  ASSERT_EQ(type->value_count(), 5);
  for (int i = 0; i < 5; ++i) {
    // The index serves as the wire number, not as the position in the declaration, so renumbering
    // a value fails even if the order of the names stays the same.
    EXPECT_EQ(type->FindValueByNumber(i)->name(), names[i]);
  }
}

// One expected Msg service. The methods are bare names in order of declaration, and the request
// and response names are derived from them.
struct Service {
  const char* name;
  const char* file;
  std::vector<std::string> methods;
};

// The source for two kinds of check: the declared services are compared with it, and ServiceURLs
// builds from it the lists the registry must hold. A method added here also needs its two messages
// in kSchemas.
const Service kServices[] = {
    {"cosmos.bank.v1beta1.Msg", kBankTx, {"Send", "MultiSend", "UpdateParams", "SetSendEnabled"}},
    {"cosmos.staking.v1beta1.Msg",
     kStakingTx,
     {"CreateValidator", "EditValidator", "Delegate", "BeginRedelegate", "Undelegate", "CancelUnbondingDelegation",
      "UpdateParams"}},
    {"cosmos.distribution.v1beta1.Msg",
     kDistrTx,
     {"SetWithdrawAddress", "WithdrawDelegatorReward", "WithdrawValidatorCommission", "FundCommunityPool",
      "UpdateParams", "CommunityPoolSpend", "DepositValidatorRewardsPool"}},
    {"cosmos.slashing.v1beta1.Msg", kSlashingTx, {"Unjail", "UpdateParams"}},
};

// The package of a service's full name, with the trailing point.
std::string PackageOf(const Service& service) {
  const std::string name = service.name;
  // The +1 keeps the point. For "cosmos.bank.v1beta1.Msg" the last point is at index 19, so the
  // first 20 characters are taken: "cosmos.bank.v1beta1.". A name without a point gives an empty
  // package, since npos + 1 wraps to 0.
  return name.substr(0, name.rfind('.') + 1);
}

TEST(MsgServices, DeclareTheirMethodsInOrderInTheirFiles) {
  for (const auto& expected : kServices) {
    SCOPED_TRACE(expected.name);
    const auto* service = DescriptorPool::generated_pool()->FindServiceByName(expected.name);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->file()->name(), expected.file);
    // The service must also carry the marker option, not just the name Msg.
    EXPECT_TRUE(codec::types::IsMsgService(*service));
    // Fatal, because the loop indexes the expected names by the service's own method count and
    // would otherwise run past their end.
    ASSERT_EQ(service->method_count(), static_cast<int>(expected.methods.size()));
    for (int i = 0; i < service->method_count(); ++i) {
      const auto* method = service->method(i);
      EXPECT_EQ(method->name(), expected.methods[i]);
      // Requests and responses follow from the method name: Unjail of the slashing service must
      // take cosmos.slashing.v1beta1.MsgUnjail and return the same name with "Response" added.
      EXPECT_EQ(method->input_type()->full_name(), PackageOf(expected) + "Msg" + expected.methods[i]);
      EXPECT_EQ(method->output_type()->full_name(), PackageOf(expected) + "Msg" + expected.methods[i] + "Response");
    }
  }
}

// The type URLs of every request, or of every response, of the four services, sorted.
std::vector<std::string> ServiceURLs(bool responses) {
  std::vector<std::string> urls;
  for (const auto& service : kServices) {
    for (const auto& method : service.methods) {
      // A type URL is the full name behind a slash, for example
      // "/cosmos.slashing.v1beta1.MsgUnjail".
      urls.push_back("/" + PackageOf(service) + "Msg" + method + (responses ? "Response" : ""));
    }
  }
  // The services contribute 4, 7, 7 and 2 methods, so each list has 20 entries. Sorting allows a
  // direct comparison with the registry's lists after Sorted.
  std::sort(urls.begin(), urls.end());
  return urls;
}

// Takes its argument by value, so the caller's list keeps its order. Duplicates are kept, which
// means an implementation listed twice would still make a comparison fail.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// A registry as the operator's encoding set-up has it when the module registrations run: the Msg and
// MsgResponse interfaces named, the public keys known.
class Registrations : public testing::Test {
 protected:
  Registrations() : registry_(InterfaceRegistry::New()) {
    // The interfaces are named first and the modules registered last, the order the operator's
    // set-up uses.
    registry_->RegisterInterface<codec::types::Msg>("cosmos.base.v1beta1.Msg");
    sdk::types::tx::records::RegisterInterfaces(*registry_);
    // Needed for the pubkey inside the create-validator message: the nested Any can be unpacked to
    // a ConsensusPubKey because that type is known under PubKey.
    registry_->RegisterInterface<crypto::types::PubKey, crypto::keys::hybrid::ConsensusPubKey>("cosmos.crypto.PubKey");
    RegisterModules();
  }

  // Apart from the constructor so that a test can run the module registrations a second time on
  // the same registry.
  void RegisterModules() {
    bank::types::RegisterInterfaces(*registry_);
    staking::types::RegisterInterfaces(*registry_);
    distribution::types::RegisterInterfaces(*registry_);
    slashing::types::RegisterInterfaces(*registry_);
  }

  // GoogleTest builds a new fixture for each test, so a registration made in one test is not seen
  // by the next.
  std::unique_ptr<InterfaceRegistry> registry_;
};

TEST_F(Registrations, EveryRequestIsAMsgAndEveryResponseAMsgResponse) {
  // Compares whole lists, so an implementation too many fails just as one too few does.
  EXPECT_EQ(Sorted(registry_->ListImplementations("cosmos.base.v1beta1.Msg")), ServiceURLs(false));
  EXPECT_EQ(Sorted(registry_->ListImplementations("cosmos.tx.v1beta1.MsgResponse")), ServiceURLs(true));
  for (bool responses : {false, true}) {
    for (const auto& url : ServiceURLs(responses)) {
      SCOPED_TRACE(url);
      const auto resolved = registry_->Resolve(url);
      // The error text is streamed only if the assertion fails, so error() is not asked of a
      // result that holds a value.
      ASSERT_TRUE(resolved.has_value()) << resolved.error().text();
      // Guards against a URL that resolves to some other message: the object made for it must
      // carry the same name. TypeName has no leading slash, so one is added.
      EXPECT_EQ("/" + (*resolved)->TypeName(), url);
    }
  }
}

// Registering the modules again must be harmless, unlike a second registration of the staking
// errors, which stops the program.
TEST_F(Registrations, ASecondRoundChangesNothing) {
  // Both snapshots have to be taken before the second round, or the comparison would be of the
  // registry with itself.
  const auto msgs = Sorted(registry_->ListImplementations("cosmos.base.v1beta1.Msg"));
  const auto interfaces = Sorted(registry_->ListAllInterfaces());
  RegisterModules();
  EXPECT_EQ(Sorted(registry_->ListImplementations("cosmos.base.v1beta1.Msg")), msgs);
  EXPECT_EQ(Sorted(registry_->ListAllInterfaces()), interfaces);
}

// For this message the service descriptor is what makes it known as a Msg; it must unpack in the
// same way as one that a module lists by itself.
TEST_F(Registrations, AMessageListedOnlyThroughItsServiceUnpacksAsAMsg) {
  bankpb::MsgSetSendEnabled record;
  record.set_authority("cosmos1authority");
  record.add_use_default_for("uvyr");
  codec::types::Any any("/cosmos.bank.v1beta1.MsgSetSendEnabled", *codec::types::Marshal(record));
  std::shared_ptr<codec::types::ProtoMessage> msg;
  // The interface is chosen by the template argument, while the result pointer has the more
  // general type from which the generated record is then fetched.
  const auto unpacked = registry_->Unpack<codec::types::Msg>(&any, &msg);
  ASSERT_TRUE(unpacked.has_value()) << unpacked.error().text();
  // Reaches the generated record behind the general message. The check for null covers a message
  // of another type.
  const auto* back = codec::types::RecordAs<bankpb::MsgSetSendEnabled>(*msg);
  ASSERT_NE(back, nullptr);
  // A value that was set before marshalling shows that the bytes were really decoded and not just
  // an empty record created for the URL.
  EXPECT_EQ(back->use_default_for(0), "uvyr");
}

TEST_F(Registrations, TheCreateValidatorMessageKeepsItsBehaviourAndUnpacksItsKey) {
  // The service registers the same record again, as a bare message; the class with behaviour stays.
  const auto resolved = registry_->Resolve("/cosmos.staking.v1beta1.MsgCreateValidator");
  ASSERT_TRUE(resolved.has_value());
  // MsgCreateValidator adds Pubkey() and key unpacking to the plain record. Were it replaced by
  // the bare message, the cast would give null and the nested key below could not be reached.
  EXPECT_NE(dynamic_cast<const MsgCreateValidator*>(resolved->get()), nullptr);

  const Bytes key(1985, 0x42);
  // The address is a stub without room for a bech32 checksum. Construction is still expected to
  // succeed, since it does not decode the address.
  auto built = NewMsgCreateValidator("cosmosvaloper1x", std::make_shared<crypto::keys::hybrid::ConsensusPubKey>(key),
                                     sdk::types::NewInt64Coin("uvyr", 1000000), pb::Description(),
                                     pb::CommissionRates(), sdk::types::NewInt(1000000));
  ASSERT_TRUE(built.has_value());
  // As it arrives in a decoded transaction: type URL and bytes only.
  codec::types::Any any("/cosmos.staking.v1beta1.MsgCreateValidator", *codec::types::Marshal(built->record()));
  std::shared_ptr<codec::types::ProtoMessage> msg;
  const auto unpacked = registry_->Unpack<codec::types::Msg>(&any, &msg);
  ASSERT_TRUE(unpacked.has_value()) << unpacked.error().text();
  // The cast that was checked on a freshly resolved object must hold for an unpacked one as well,
  // otherwise the key accessor is out of reach.
  const auto* create = dynamic_cast<const MsgCreateValidator*>(msg.get());
  ASSERT_NE(create, nullptr);
  ASSERT_TRUE(create->Pubkey().has_value());
  // Marshalling kept the key's URL and bytes alone. A cached value here must come from the
  // unpacking, and it needs the key type registered in the fixture's constructor.
  const auto* consensus_key =
      dynamic_cast<const crypto::keys::hybrid::ConsensusPubKey*>(create->Pubkey()->cached_value().get());
  ASSERT_NE(consensus_key, nullptr) << "the nested key was unpacked";
  EXPECT_EQ(consensus_key->Bytes(), key);
}

// Unpacks three records, each under the interface it belongs to, then tries a message under the
// wrong interface.
TEST_F(Registrations, TheAuthorizationsAndTheProposalContentResolveUnderTheirInterfaces) {
  bankpb::SendAuthorization send;
  send.add_allow_list("cosmos1friend");
  codec::types::Any send_any("/cosmos.bank.v1beta1.SendAuthorization", *codec::types::Marshal(send));
  std::shared_ptr<authz::Authorization> send_auth;
  ASSERT_TRUE(registry_->Unpack<authz::Authorization>(&send_any, &send_auth).has_value());
  ASSERT_NE(dynamic_cast<const bank::types::SendAuthorization*>(send_auth.get()), nullptr);
  // The type URL does not come from the record: nothing but an allow list was set, and the
  // authorization still stands for MsgSend.
  EXPECT_EQ(send_auth->MsgTypeURL(), "/cosmos.bank.v1beta1.MsgSend");

  pb::StakeAuthorization stake;
  // Here the URL does depend on the record. The authorization type picks the message, so
  // UNDELEGATE must lead to MsgUndelegate.
  stake.set_authorization_type(pb::AUTHORIZATION_TYPE_UNDELEGATE);
  codec::types::Any stake_any("/cosmos.staking.v1beta1.StakeAuthorization", *codec::types::Marshal(stake));
  std::shared_ptr<authz::Authorization> stake_auth;
  ASSERT_TRUE(registry_->Unpack<authz::Authorization>(&stake_any, &stake_auth).has_value());
  ASSERT_NE(dynamic_cast<const StakeAuthorization*>(stake_auth.get()), nullptr);
  EXPECT_EQ(stake_auth->MsgTypeURL(), "/cosmos.staking.v1beta1.MsgUndelegate");

  distrpb::CommunityPoolSpendProposal proposal;
  proposal.set_title("t");
  proposal.set_description("d");
  codec::types::Any proposal_any("/cosmos.distribution.v1beta1.CommunityPoolSpendProposal",
                                 *codec::types::Marshal(proposal));
  std::shared_ptr<gov::types::Content> content;
  ASSERT_TRUE(registry_->Unpack<gov::types::Content>(&proposal_any, &content).has_value());
  ASSERT_NE(content, nullptr);
  // Title and description are read back from the record, while the route and the proposal type
  // below have no field in it and must be supplied by the class.
  EXPECT_EQ(content->GetTitle(), "t");
  EXPECT_EQ(content->GetDescription(), "d");
  EXPECT_EQ(content->ProposalRoute(), "distribution");
  EXPECT_EQ(content->ProposalType(), "CommunityPoolSpend");

  // Slashing registers neither kind; a message is no authorization.
  codec::types::Any wrong("/cosmos.slashing.v1beta1.MsgUnjail", {});
  std::shared_ptr<authz::Authorization> none;
  // The URL is known to the registry as a Msg, so the refusal is about the interface asked for and
  // not about an unknown type. The empty value plays no part in the error.
  const auto refused = registry_->Unpack<authz::Authorization>(&wrong, &none);
  ASSERT_FALSE(refused.has_value());
  // The whole text is pinned, including the star in front of the interface name.
  EXPECT_EQ(refused.error().text(),
            "no concrete type registered for type URL /cosmos.slashing.v1beta1.MsgUnjail against interface "
            "*cosmos.authz.v1beta1.Authorization");
}

// The four tx files alone, so that checking their services sees nothing else.
class TxFiles final : public x::tx::signing::ProtoFileResolver {
 public:
  // Lookups by name still reach all files, because the messages of the four files use types from
  // others, such as Coin. Just the walk in RangeFiles is narrowed.
  platform::Result<const Descriptor*> FindDescriptorByName(std::string_view full_name) const override {
    return x::tx::signing::GlobalFiles()->FindDescriptorByName(full_name);
  }
  platform::Result<const google::protobuf::FileDescriptor*> FindFileByPath(std::string_view path) const override {
    return x::tx::signing::GlobalFiles()->FindFileByPath(path);
  }
  void RangeFiles(const std::function<bool(const google::protobuf::FileDescriptor&)>& visit) const override {
    for (const char* path : {kBankTx, kStakingTx, kDistrTx, kSlashingTx}) {
      // A visitor that returns false ends the walk early, so the remaining files are not visited.
      if (!visit(*DescriptorPool::generated_pool()->FindFileByName(path))) return;
    }
  }
};

class Signers : public testing::Test {
 protected:
  Signers() {
    x::tx::signing::Options options;
    // Limits which services Validate gets to see, while types can still be found by name
    // everywhere.
    options.file_resolver = std::make_shared<TxFiles>();
    // Two codecs that differ in prefix alone. Which of them decodes a signer depends on the scalar
    // of the signer field, account or validator.
    options.address_codec = std::make_shared<sdk::types::Bech32Codec>("cosmos");
    options.validator_address_codec = std::make_shared<sdk::types::Bech32Codec>("cosmosvaloper");
    // NewContext returns a result around the pointer; moving out of it hands ownership of the
    // context to the fixture.
    context_ = std::move(*x::tx::signing::NewContext(std::move(options)));
  }

  // One 32-byte value is the source of both texts below. Signers are returned as bytes, so a
  // message signed by the account and one signed by the operator have the same expected answer. It
  // must be declared before the two texts, because members are initialised in order of
  // declaration.
  const Bytes account_bytes_ = Bytes(32, 0x5a);
  const std::string account_ = *sdk::types::Bech32Codec("cosmos").BytesToString(account_bytes_);
  const std::string operator_ = *sdk::types::Bech32Codec("cosmosvaloper").BytesToString(account_bytes_);
  std::unique_ptr<x::tx::signing::Context> context_;
};

TEST_F(Signers, EveryServiceRequestHasAWorkingSignerOption) {
  // Covers each service request of the four files in one call, including those for which no
  // message is built below.
  const auto checked = context_->Validate();
  EXPECT_TRUE(checked.has_value()) << checked.error().text();
}

TEST_F(Signers, TheOperatorsMessagesAreSignedByTheRightAddressKind) {
  bankpb::MsgSend send;
  send.set_from_address(account_);
  // Not an address at all. Signer extraction succeeds all the same because it decodes the signer
  // field, here from_address, and leaves the others alone.
  send.set_to_address("not read");
  pb::MsgDelegate delegate;
  delegate.set_delegator_address(account_);
  delegate.set_validator_address(operator_);
  pb::MsgUndelegate undelegate;
  undelegate.set_delegator_address(account_);
  undelegate.set_validator_address(operator_);
  // A null key will do, since the validator address is what names the signer.
  auto create = NewMsgCreateValidator(operator_, nullptr, sdk::types::NewInt64Coin("uvyr", 1), pb::Description(),
                                      pb::CommissionRates(), sdk::types::NewInt(1));
  distrpb::MsgWithdrawDelegatorReward reward;
  reward.set_delegator_address(account_);
  reward.set_validator_address(operator_);
  distrpb::MsgWithdrawValidatorCommission commission;
  commission.set_validator_address(operator_);
  slashpb::MsgUnjail unjail;
  unjail.set_validator_addr(operator_);

  // The list holds plain pointers, and record() refers into the built message, so create has to
  // outlive the loop.
  const google::protobuf::Message* const messages[] = {&send,   &delegate,   &undelegate, &create->record(),
                                                       &reward, &commission, &unjail};
  for (const auto* message : messages) {
    SCOPED_TRACE(message->GetDescriptor()->full_name());
    const auto signers = context_->GetSigners(*message);
    ASSERT_TRUE(signers.has_value()) << signers.error().text();
    // Compares the full list: exactly one signer, given as decoded bytes without a prefix.
    EXPECT_EQ(*signers, std::vector<Bytes>{account_bytes_});
  }

  // The codec follows the field's scalar: an account text where a validator address belongs is refused.
  slashpb::MsgUnjail wrong;
  // The same bytes as the operator's address, but under the account prefix. The prefix alone
  // decides that it is refused.
  wrong.set_validator_addr(account_);
  const auto refused = context_->GetSigners(wrong);
  ASSERT_FALSE(refused.has_value());
  // Searches for the part that names both prefixes, so any context put around it does not matter.
  EXPECT_NE(refused.error().text().find("hrp does not match bech32 prefix: expected 'cosmosvaloper' got 'cosmos'"),
            std::string::npos)
      << refused.error().text();
}

// Protobuf wire pieces written out by hand.
std::string Field(int number, const std::string& body) {
  // A length below 128 fits in one byte of a varint; from 128 on it would need a second, and the
  // single length byte written below would be wrong.
  EXPECT_LT(body.size(), 128u);
  // The tag is the field number shifted by three, with wire type 2 for length-delimited data:
  // field 3 gives 26, or 1A in hex. One byte is enough up to field 15. The braces make a string of
  // these two characters; with parentheses it would be a count and a fill character.
  return std::string{static_cast<char>(number << 3 | 2), static_cast<char>(body.size())} + body;
}

std::string Encoded(const google::protobuf::Message& message) {
  auto bytes = codec::types::Marshal(message);
  EXPECT_TRUE(bytes.has_value()) << bytes.error().text();
  // A failed marshal is recorded above and yields an empty text, because a fatal assertion cannot
  // be used in a function that returns a value.
  return bytes ? ToString(*bytes) : "";
}

// The create-validator message has its own cases beside its constructor.
TEST(Encodings, TheOperatorsMessagesMatchTheirFieldTables) {
  // With 32 bytes the bech32 data part is 52 characters and the checksum 6, so the account text is
  // 65 long and the validator text 72. Both stay below the limit of Field.
  const Bytes address(32, 0x11);
  const std::string acc = *sdk::types::Bech32Codec("cosmos").BytesToString(address);
  const std::string val = *sdk::types::Bech32Codec("cosmosvaloper").BytesToString(address);
  // The amount travels as decimal text, so "1000" takes four characters and not a varint. With
  // tags and lengths the coin is 12 bytes.
  const std::string coin = Field(1, "uvyr") + Field(2, "1000");

  bankpb::MsgSend send;
  send.set_from_address(acc);
  send.set_to_address("cosmos1recipient");
  // The amount of a send is a repeated field. With one coin it encodes exactly like the single
  // coin of a delegation, which is why the same expected piece serves both.
  sdk::types::CoinsToProto(sdk::types::NewCoins({sdk::types::NewInt64Coin("uvyr", 1000)}), send.mutable_amount());
  pb::MsgDelegate delegate;
  delegate.set_delegator_address(acc);
  delegate.set_validator_address(val);
  *delegate.mutable_amount() = sdk::types::CoinToProto(sdk::types::NewInt64Coin("uvyr", 1000));
  pb::MsgUndelegate undelegate;
  undelegate.set_delegator_address(acc);
  undelegate.set_validator_address(val);
  *undelegate.mutable_amount() = sdk::types::CoinToProto(sdk::types::NewInt64Coin("uvyr", 1000));
  distrpb::MsgWithdrawDelegatorReward reward;
  reward.set_delegator_address(acc);
  reward.set_validator_address(val);
  distrpb::MsgWithdrawValidatorCommission commission;
  commission.set_validator_address(val);
  slashpb::MsgUnjail unjail;
  unjail.set_validator_addr(val);

  // Holds a pointer, so the messages must be declared before the table and stay alive while it is
  // read.
  struct Case {
    const google::protobuf::Message* message;
    std::string bytes;
  };
  // Default messages show which fields are written without having been set, something the filled
  // ones cannot tell.
  const bankpb::MsgSend empty_send;
  const pb::MsgDelegate empty_delegate;
  const slashpb::MsgUnjail empty_unjail;
  // Expected bytes are put together in order of field number, the order in which the encoder has
  // to write them. For the empty delegation they are 1A 03 12 01 30 in hex.
  const Case cases[] = {
      {&send, Field(1, acc) + Field(2, "cosmos1recipient") + Field(3, coin)},
      {&delegate, Field(1, acc) + Field(2, val) + Field(3, coin)},
      {&undelegate, Field(1, acc) + Field(2, val) + Field(3, coin)},
      {&reward, Field(1, acc) + Field(2, val)},
      {&commission, Field(1, val)},
      {&unjail, Field(1, val)},
      // Empty strings and lists are left out; the non-nullable coin is not, and its amount reads "0".
      {&empty_send, ""},
      {&empty_delegate, Field(3, Field(2, "0"))},
      {&empty_unjail, ""},
  };
  for (const auto& c : cases) {
    // The type name alone would not tell the filled message from the empty one of the same type,
    // so the contents are added.
    SCOPED_TRACE(c.message->GetDescriptor()->full_name() + " " + c.message->ShortDebugString());
    EXPECT_EQ(Encoded(*c.message), c.bytes);
  }
}

TEST(Encodings, ANonNullableDecimalOfBytesIsWrittenAsZero) {
  // Only the authority is set. The params are written even so, because the field is non-nullable.
  slashpb::MsgUpdateParams update;
  update.set_authority("gov");
  // Every decimal "0", the duration as an empty message; the window of 0 is left out.
  const std::string params = Field(2, "0") + Field(3, "") + Field(4, "0") + Field(5, "0");
  // In hex the params are 12 01 30, 1A 00, 22 01 30 and 2A 01 30, 11 bytes in all. With the
  // authority's 5 bytes and 2 more for the outer tag and length, the message is 18 bytes long.
  EXPECT_EQ(Encoded(update), Field(1, "gov") + Field(2, params));
}

// JSON for signing has its own rule for empty fields: those marked "keep" in the tables stay. The
// binary encoding of the same empty unjail message has no bytes at all.
TEST(AminoJson, TheUnjailAddressAndTheSendAmountAreNeverLeftOut) {
  const auto encoder = aminojson::NewEncoder();
  const slashpb::MsgUnjail unjail;
  auto json = encoder.Marshal(unjail);
  ASSERT_TRUE(json.has_value()) << json.error().text();
  // The key is "address", the name from the amino option, and not the field's own name
  // validator_addr.
  EXPECT_EQ(ToString(*json), R"({"type":"cosmos-sdk/MsgUnjail","value":{"address":""}})");

  bankpb::MsgSend send;
  send.set_from_address("a");
  send.set_to_address("b");
  json = encoder.Marshal(send);
  ASSERT_TRUE(json.has_value()) << json.error().text();
  // An empty list must appear as [] and not as null or be left out. The keys are in alphabetical
  // order, so amount comes first although it is field 3.
  EXPECT_EQ(ToString(*json),
            R"({"type":"cosmos-sdk/MsgSend","value":{"amount":[],"from_address":"a","to_address":"b"}})");
}

}  // namespace
}  // namespace sdk::x::staking::types
