/*
 * Validates one good proposal with a single change function per case, and checks the text form.
 * Some cases break several rules at once, so the expected error also fixes the order: title and
 * description, then amount, then recipient.
 */
#include "sdk/x/distribution/types/proposal.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/x/distribution/types/errors.h"
#include "sdk/x/gov/types/errors.h"

namespace sdk::x::distribution::types {
namespace {

namespace pb = ::cosmos::distribution::v1beta1;
namespace errors = sdk::types::errors;

// Appends the coin as given, without sorting or checking, so the cases can build lists that the
// coins rule refuses.
void AddCoin(pb::CommunityPoolSpendProposal& p, const char* denom, const char* amount) {
  auto* coin = p.add_amount();
  coin->set_denom(denom);
  coin->set_amount(amount);
}

TEST(CommunityPoolSpendProposal, ValidateBasicTakesTheContentCoinsAndRecipientInOrder) {
  using Change = void (*)(pb::CommunityPoolSpendProposal&);
  struct Case {
    const char* why;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    Change change;
    const platform::Error* kind;  // nullptr: passes
    const char* text;
  };
  const Case cases[] = {
      {"valid", [](pb::CommunityPoolSpendProposal&) {}, nullptr, ""},
      {"no coins pass the coins rule", [](pb::CommunityPoolSpendProposal& p) { p.clear_amount(); }, nullptr, ""},
      {"blank title before anything else",
       [](pb::CommunityPoolSpendProposal& p) {
         // Title, recipient and amount are all wrong here, and the title's error must win.
         p.set_title(" ");
         p.clear_recipient();
         AddCoin(p, "uvyr", "-1");
       },
       &gov::types::ErrInvalidProposalContent, "proposal title cannot be blank: invalid proposal content"},
      {"description too long",
       [](pb::CommunityPoolSpendProposal& p) { p.set_description(std::string(10001, 'd')); },
       &gov::types::ErrInvalidProposalContent,
       "proposal description is longer than max length of 10000: invalid proposal content"},
      {"a zero coin", [](pb::CommunityPoolSpendProposal& p) { AddCoin(p, "zeta", "0"); }, &ErrInvalidProposalAmount,
       "invalid community pool spend proposal amount"},
      {"unsorted coins before an empty recipient",
       [](pb::CommunityPoolSpendProposal& p) {
         // The record already holds uvyr, so aaa behind it breaks the ascending denom order. With
         // the recipient cleared too, the amount's error must come first.
         AddCoin(p, "aaa", "1");
         p.clear_recipient();
       },
       &ErrInvalidProposalAmount, "invalid community pool spend proposal amount"},
      {"no coins and no recipient", [](pb::CommunityPoolSpendProposal& p) {
         // An empty coin list passes the amount step, so the recipient check is reached.
         p.clear_amount();
         p.clear_recipient();
       },
       &ErrEmptyProposalRecipient, "invalid community pool spend proposal recipient"},
      {"a recipient that is no address passes", [](pb::CommunityPoolSpendProposal& p) { p.set_recipient("x"); },
       nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Built anew for each case, so that no change carries over into the next one.
    pb::CommunityPoolSpendProposal record;
    record.set_title("spend");
    record.set_description("pay the builders");
    record.set_recipient("cosmos1recipient");
    AddCoin(record, "uvyr", "100");
    // Runs after the defaults are set, so that it can clear or overwrite them.
    c.change(record);
    const auto result = CommunityPoolSpendProposal(record).ValidateBasic();
    if (c.kind == nullptr) {
      EXPECT_TRUE(result.has_value()) << result.error().text();
      continue;
    }
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), c.text);
    // Is finds the registered kind even under added text, as in "proposal title cannot be blank:
    // invalid proposal content".
    EXPECT_TRUE(errors::Is(result.error(), *c.kind));
  }
}

TEST(CommunityPoolSpendProposal, TextFormIsTheCompactRecord) {
  pb::CommunityPoolSpendProposal record;
  record.set_title("t");
  record.set_recipient("r");
  // The unset description and amount leave no trace in the text; the set fields follow in field
  // order, title 1 and recipient 3.
  EXPECT_EQ(CommunityPoolSpendProposal(record).String(), "title: \"t\" recipient: \"r\"");
}

}  // namespace
}  // namespace sdk::x::distribution::types
