// The four module registrations together, as the operator's encoding runs them.
#include <gtest/gtest.h>

#include "sdk/x/modules_fixture_test.h"

namespace sdk::x {
namespace {

using namespace fixture;

// A module that registers a request or response of a method missing from this table fails the
// exact comparison below, so a new service method needs its name here. The rows hold 4 + 7 + 7 + 2
// = 20 methods.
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

// The type URLs of every request, or of every response, of the four services, sorted.
std::vector<std::string> AllServiceURLs(bool responses) {
  std::vector<std::string> urls;
  for (const auto& service : kServices) {
    // The loop keeps the returned list alive until it ends, so its strings can be moved out.
    for (auto& url : ServiceURLs(service, responses)) urls.push_back(std::move(url));
  }
  return Sorted(std::move(urls));
}

class ModuleRegistrations : public Registrations {};

TEST_F(ModuleRegistrations, RegisterExactlyTheRequestsAndResponsesOfTheFourServices) {
  // Both sides are sorted, so registration order does not matter, but a missing, extra or repeated
  // URL still fails.
  EXPECT_EQ(Sorted(registry_->ListImplementations("cosmos.base.v1beta1.Msg")), AllServiceURLs(false));
  EXPECT_EQ(Sorted(registry_->ListImplementations("cosmos.tx.v1beta1.MsgResponse")), AllServiceURLs(true));
}

TEST_F(ModuleRegistrations, ASecondRoundChangesNothing) {
  // Both snapshots must be taken before the second round, or they would already contain whatever
  // it added.
  const auto msgs = Sorted(registry_->ListImplementations("cosmos.base.v1beta1.Msg"));
  const auto interfaces = Sorted(registry_->ListAllInterfaces());
  RegisterModules();
  EXPECT_EQ(Sorted(registry_->ListImplementations("cosmos.base.v1beta1.Msg")), msgs);
  EXPECT_EQ(Sorted(registry_->ListAllInterfaces()), interfaces);
}

class ModuleSigners : public Signers {};

TEST_F(ModuleSigners, EveryServiceRequestHasAWorkingSignerOption) {
  const auto checked = context_->Validate();
  // The error is read only when the expectation fails, so a successful result is never asked for
  // one.
  EXPECT_TRUE(checked.has_value()) << checked.error().text();
}

}  // namespace
}  // namespace sdk::x
