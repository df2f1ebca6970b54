// Enumeration forms, lists of proposals, deposits and votes, parameter equality and the genesis state.
#include <gtest/gtest.h>

#include <string>

#include "sdk/types/math/dec.h"
#include "sdk/x/gov/types/deposit_vote.h"
#include "sdk/x/gov/types/enums.h"
#include "sdk/x/gov/types/genesis.h"
#include "sdk/x/gov/types/gov_fixture_test.h"
#include "sdk/x/gov/types/params.h"
#include "sdk/x/gov/types/proposal.h"

namespace sdk::x::gov::types {
namespace {

namespace pb = ::cosmos::gov::v1beta1;
using testing::GovRegistry;
using testing::PackedText;

// The parse result is dereferenced unchecked, so pass only literals that read as decimals.
std::string DecWire(const char* text) { return sdk::types::Dec::FromString(text)->Marshal(); }

TEST(GovEnumerations, TextGivesTheNameAndOtherVerbsTheLowByte) {
  struct Case {
    int value;
    const char* status_text;
    const char* option_text;
    const char* number;
  };
  // 300 is 0x12C, whose low byte 0x2C is 44, and -1 has all bits set, which gives 255. Value 5 has
  // a status name but no option name, so that row shows each enumeration falling back to the full
  // number on its own.
  const Case cases[] = {
      {0, "PROPOSAL_STATUS_UNSPECIFIED", "VOTE_OPTION_UNSPECIFIED", "0"},
      {1, "PROPOSAL_STATUS_DEPOSIT_PERIOD", "VOTE_OPTION_YES", "1"},
      {2, "PROPOSAL_STATUS_VOTING_PERIOD", "VOTE_OPTION_ABSTAIN", "2"},
      {3, "PROPOSAL_STATUS_PASSED", "VOTE_OPTION_NO", "3"},
      {4, "PROPOSAL_STATUS_REJECTED", "VOTE_OPTION_NO_WITH_VETO", "4"},
      {5, "PROPOSAL_STATUS_FAILED", "5", "5"},
      {6, "6", "6", "6"},
      {300, "300", "300", "44"},
      {-1, "-1", "-1", "255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ProposalStatusText(static_cast<pb::ProposalStatus>(c.value)), c.status_text);
    EXPECT_EQ(VoteOptionText(static_cast<pb::VoteOption>(c.value)), c.option_text);
    EXPECT_EQ(ProposalStatusNumber(static_cast<pb::ProposalStatus>(c.value)), c.number);
    EXPECT_EQ(VoteOptionNumber(static_cast<pb::VoteOption>(c.value)), c.number);
  }
}

// The content is packed into the record only; a Proposal built from it has no typed value until it
// is unpacked.
pb::Proposal ProposalRecord(uint64_t id, pb::ProposalStatus status, std::string title) {
  pb::Proposal record;
  record.set_proposal_id(id);
  record.set_status(status);
  *record.mutable_content() = PackedText(std::move(title));
  return record;
}

TEST(GovProposal, TheContentCountsOnlyOnceUnpackedAndWhileTheRecordHoldsIt) {
  Proposal proposal(ProposalRecord(1, pb::PROPOSAL_STATUS_PASSED, "title"));
  EXPECT_EQ(proposal.GetContent(), nullptr) << "decoded, not unpacked";
  EXPECT_EQ(proposal.ProposalType(), "");
  EXPECT_EQ(proposal.ProposalRoute(), "");
  EXPECT_EQ(proposal.GetTitle(), "");

  const auto registry = GovRegistry();
  ASSERT_TRUE(proposal.UnpackInterfaces(*registry).has_value());
  ASSERT_NE(proposal.GetContent(), nullptr);
  EXPECT_EQ(proposal.ProposalType(), "Text");
  EXPECT_EQ(proposal.ProposalRoute(), "gov");
  EXPECT_EQ(proposal.GetTitle(), "title");

  *proposal.mutable_record().mutable_content() = PackedText("another");
  // The type URL is still the same and only the value bytes differ. That is enough for Matches to
  // fail, so the content is rebuilt from the record without a typed value, and nobody has to tell
  // the proposal of the change.
  EXPECT_EQ(proposal.GetContent(), nullptr) << "the record no longer holds the unpacked value";

  // With no content the unpacker is handed a null pointer, which this registry accepts, and the
  // record is not given a content field.
  Proposal without_content;
  EXPECT_TRUE(without_content.UnpackInterfaces(*registry).has_value());
  EXPECT_EQ(without_content.GetContent(), nullptr);

  // Only the type URL is replaced and the bytes stay those of a text proposal, so the failure
  // comes from looking up the URL, not from decoding.
  Proposal unknown(ProposalRecord(2, pb::PROPOSAL_STATUS_PASSED, "t"));
  unknown.mutable_record().mutable_content()->set_type_url("/cosmos.gov.v1beta1.Unknown");
  EXPECT_EQ(unknown.UnpackInterfaces(*registry).error().text(),
            "no concrete type registered for type URL /cosmos.gov.v1beta1.Unknown against interface "
            "*cosmos.gov.v1beta1.Content");
}

TEST(GovProposals, TextFormHasAHeaderAndOneLinePerProposalTrimmed) {
  // Without proposals the newline after the header is itself trailing white space and is trimmed.
  EXPECT_EQ(Proposals().String(), "ID - (Status) [Type] Title");

  // Status 9 has no name and prints as its number. The last title ends in a space and U+3000,
  // which takes three bytes in UTF-8, so trimming has to work by rune and not by byte.
  Proposals two({Proposal(ProposalRecord(1, pb::PROPOSAL_STATUS_PASSED, "first")),
                 Proposal(ProposalRecord(7, static_cast<pb::ProposalStatus>(9), "last \u3000"))});
  const auto registry = GovRegistry();
  // Copied before unpacking, so this list holds the same records without typed values.
  Proposals not_unpacked = two;
  ASSERT_TRUE(two.UnpackInterfaces(*registry).has_value());
  EXPECT_EQ(two.String(),
            "ID - (Status) [Type] Title\n"
            "1 - (PROPOSAL_STATUS_PASSED) [Text] first\n"
            "7 - (9) [Text] last");
  // The first line keeps the space after its empty type because only the ends of the whole text
  // are trimmed; the last line loses it.
  EXPECT_EQ(not_unpacked.String(),
            "ID - (Status) [Type] Title\n"
            "1 - (PROPOSAL_STATUS_PASSED) [] \n"
            "7 - (9) []");
}

TEST(GovProposals, EqualComparesEveryFieldAndUnpackingStopsAtTheFirstError) {
  const Proposals a({Proposal(ProposalRecord(1, pb::PROPOSAL_STATUS_PASSED, "t"))});
  EXPECT_TRUE(a.Equal(a));
  EXPECT_FALSE(a.Equal(Proposals()));
  // This list differs from `a` in the status alone, and the next one only in the title inside the
  // packed content.
  EXPECT_FALSE(a.Equal(Proposals({Proposal(ProposalRecord(1, pb::PROPOSAL_STATUS_REJECTED, "t"))})));
  EXPECT_FALSE(a.Equal(Proposals({Proposal(ProposalRecord(1, pb::PROPOSAL_STATUS_PASSED, "u"))})));

  pb::Proposal bad = ProposalRecord(2, pb::PROPOSAL_STATUS_PASSED, "t");
  // The byte 0xff announces a further varint byte that never comes, so the content cannot be
  // decoded although its type URL is known.
  bad.mutable_content()->set_value("\xff");
  Proposals list({Proposal(ProposalRecord(1, pb::PROPOSAL_STATUS_PASSED, "t")), Proposal(bad),
                  Proposal(ProposalRecord(3, pb::PROPOSAL_STATUS_PASSED, "t"))});
  EXPECT_FALSE(list.UnpackInterfaces(*GovRegistry()).has_value());
  // There is no rollback: the proposal before the failing one keeps its typed value.
  EXPECT_NE(list.proposals()[0].GetContent(), nullptr);
  EXPECT_EQ(list.proposals()[2].GetContent(), nullptr) << "not reached";
}

// Also serves as a coin builder: the parameter and genesis tests take amount(0) of a throwaway
// deposit and copy it within the same statement, while the temporary still lives.
pb::Deposit DepositRecord(uint64_t id, const char* depositor, const char* amount, const char* denom) {
  pb::Deposit deposit;
  deposit.set_proposal_id(id);
  deposit.set_depositor(depositor);
  auto* coin = deposit.add_amount();
  coin->set_denom(denom);
  coin->set_amount(amount);
  return deposit;
}

TEST(GovDeposits, EmptyEqualAndTextForm) {
  EXPECT_TRUE(Empty(pb::Deposit()));
  pb::Deposit only_id;
  only_id.set_proposal_id(1);
  pb::Deposit only_depositor;
  only_depositor.set_depositor("a");
  // The added coin has neither denomination nor amount; having an entry at all is what makes the
  // deposit non-empty.
  pb::Deposit only_coin;
  only_coin.add_amount();
  for (const auto* deposit : {&only_id, &only_depositor, &only_coin}) EXPECT_FALSE(Empty(*deposit));

  EXPECT_EQ(Deposits().String(), "[]");
  const Deposits two({DepositRecord(4, "alice", "10", "uvyr"), DepositRecord(5, "bob", "7", "stake")});
  // The heading takes the first deposit's id, 4, even though the second deposit belongs to
  // proposal 5.
  EXPECT_EQ(two.String(), "Deposits for Proposal 4:\n  alice: 10uvyr\n  bob: 7stake");

  EXPECT_TRUE(two.Equal(two));
  EXPECT_TRUE(Deposits().Equal(Deposits()));
  EXPECT_FALSE(two.Equal(Deposits({DepositRecord(4, "alice", "10", "uvyr")})));
  // Same length, and only the second amount differs, 8 against 7.
  EXPECT_FALSE(two.Equal(Deposits({DepositRecord(4, "alice", "10", "uvyr"), DepositRecord(5, "bob", "8", "stake")})));
}

pb::Vote VoteRecord(uint64_t id, const char* voter) {
  pb::Vote vote;
  vote.set_proposal_id(id);
  vote.set_voter(voter);
  return vote;
}

// Takes a plain integer so that tests can store options without a name, and stores the weight's
// wire text unchecked.
void AddOption(pb::Vote& vote, int option, std::string weight) {
  auto* weighted = vote.add_options();
  weighted->set_option(static_cast<pb::VoteOption>(option));
  weighted->set_weight(std::move(weight));
}

TEST(GovVotes, EmptyEqualAndTextForm) {
  EXPECT_TRUE(Empty(pb::Vote()));
  // Id 0 is the field's default, so the voter alone makes this vote non-empty.
  EXPECT_FALSE(Empty(VoteRecord(0, "a")));
  pb::Vote deprecated_option;
  // Through reflection: the field is deprecated.
  deprecated_option.GetReflection()->SetEnumValue(
      &deprecated_option, pb::Vote::descriptor()->FindFieldByName("option"), pb::VOTE_OPTION_YES);
  // No weighted option is present; the single option field counts by itself.
  EXPECT_FALSE(Empty(deprecated_option));

  EXPECT_EQ(Votes().String(), "[]");
  pb::Vote split = VoteRecord(3, "alice");
  AddOption(split, pb::VOTE_OPTION_YES, DecWire("0.6"));
  AddOption(split, pb::VOTE_OPTION_NO_WITH_VETO, DecWire("0.4"));
  pb::Vote odd = VoteRecord(9, "bob");
  // Option 7 has no name and the weight is left unset, so the expected line shows the bare number
  // and "<nil>".
  AddOption(odd, 7, "");
  const Votes two({split, odd});
  EXPECT_EQ(two.String(),
            "Votes for Proposal 3:\n"
            "  alice: VOTE_OPTION_YES:0.600000000000000000 VOTE_OPTION_NO_WITH_VETO:0.400000000000000000\n"
            "  bob: 7:<nil>");

  EXPECT_TRUE(two.Equal(two));
  EXPECT_FALSE(two.Equal(Votes({split})));
  // Id and voter match the second vote, so only its missing option tells the lists apart.
  EXPECT_FALSE(two.Equal(Votes({split, VoteRecord(9, "bob")})));
}

TEST(GovParams, EqualityByValue) {
  pb::DepositParams a;
  *a.add_min_deposit() = DepositRecord(0, "", "10", "uvyr").amount(0);
  *a.add_min_deposit() = DepositRecord(0, "", "5", "stake").amount(0);
  a.mutable_max_deposit_period()->set_seconds(60);
  // Takes the coins of `a` in reverse, so index 0 of `b` is the 5stake coin.
  pb::DepositParams b;
  *b.add_min_deposit() = a.min_deposit(1);
  *b.add_min_deposit() = a.min_deposit(0);
  b.mutable_max_deposit_period()->set_seconds(60);
  // The snapshots are compared as text because Equal ignores the order of coins and could not
  // reveal that a record had been sorted.
  const pb::DepositParams a_before = a;
  const pb::DepositParams b_before = b;
  EXPECT_TRUE(Equal(a, b)) << "the coins in another order";
  EXPECT_EQ(a.ShortDebugString(), a_before.ShortDebugString()) << "comparing must not sort the records";
  EXPECT_EQ(b.ShortDebugString(), b_before.ShortDebugString());
  // The seconds still agree; a single nanosecond makes the periods differ.
  b.mutable_max_deposit_period()->set_nanos(1);
  EXPECT_FALSE(Equal(a, b));
  b = b_before;
  b.mutable_min_deposit(0)->set_amount("6");
  EXPECT_FALSE(Equal(a, b));
  b.mutable_min_deposit()->RemoveLast();
  EXPECT_FALSE(Equal(a, b));

  pb::VotingParams v1;
  pb::VotingParams v2;
  // Two unset periods both read as zero seconds and zero nanos.
  EXPECT_TRUE(Equal(v1, v2));
  v2.mutable_voting_period()->set_seconds(1);
  EXPECT_FALSE(Equal(v1, v2));

  pb::TallyParams t1;
  t1.set_quorum(DecWire("0.334"));
  t1.set_threshold(DecWire("0.5"));
  t1.set_veto_threshold("0");
  pb::TallyParams t2 = t1;
  // Leaves "0" on one side and an empty text on the other, which SameNumber reads as "0" too.
  t2.clear_veto_threshold();
  EXPECT_TRUE(Equal(t1, t2)) << "unset is written as zero";
  // One unit in the 18th decimal place, so the comparison must be exact and not rounded.
  t2.set_threshold(DecWire("0.500000000000000001"));
  EXPECT_FALSE(Equal(t1, t2));

  pb::TallyResult r1;
  r1.set_yes("10");
  r1.set_no("0");
  pb::TallyResult r2 = r1;
  EXPECT_TRUE(Equals(r1, r2));
  // The other side leaves this count unset, so the comparison is 1 against 0.
  r2.set_abstain("1");
  EXPECT_FALSE(Equals(r1, r2));
  // Starts again from `r1` so that the veto count is the only difference.
  r2 = r1;
  r2.set_no_with_veto("2");
  EXPECT_FALSE(Equals(r1, r2));
}

TEST(GovGenesis, EmptyEqualAndUnpacking) {
  EXPECT_TRUE(GenesisState().Empty());

  using Change = void (*)(pb::GenesisState&);
  // Each entry sets one part of an otherwise empty state. The added deposit, vote and proposal are
  // blank records, so an entry in a list counts whatever it holds.
  const Change changes[] = {
      [](pb::GenesisState& g) { g.set_starting_proposal_id(1); },
      [](pb::GenesisState& g) { g.add_deposits(); },
      [](pb::GenesisState& g) { g.add_votes(); },
      [](pb::GenesisState& g) { g.add_proposals(); },
      [](pb::GenesisState& g) { g.mutable_deposit_params()->add_min_deposit()->set_denom("uvyr"); },
      [](pb::GenesisState& g) { g.mutable_voting_params()->mutable_voting_period()->set_seconds(1); },
      [](pb::GenesisState& g) { g.mutable_tally_params()->set_quorum(DecWire("0.5")); },
  };
  for (const Change change : changes) {
    // A fresh record for each change, so that no earlier change can make the state non-empty.
    pb::GenesisState record;
    change(record);
    SCOPED_TRACE(record.ShortDebugString());
    EXPECT_FALSE(GenesisState(record).Empty());
  }

  pb::GenesisState record;
  record.set_starting_proposal_id(1);
  *record.add_proposals() = ProposalRecord(1, pb::PROPOSAL_STATUS_VOTING_PERIOD, "one");
  *record.add_proposals() = ProposalRecord(2, pb::PROPOSAL_STATUS_DEPOSIT_PERIOD, "two");
  *record.mutable_deposit_params()->add_min_deposit() = DepositRecord(0, "", "10", "uvyr").amount(0);
  *record.mutable_deposit_params()->add_min_deposit() = DepositRecord(0, "", "5", "stake").amount(0);
  pb::GenesisState reordered = record;
  // Swaps the two deposit coins; the state must compare them as a coin list, not by position.
  reordered.mutable_deposit_params()->mutable_min_deposit()->SwapElements(0, 1);
  GenesisState genesis(record);
  EXPECT_TRUE(genesis.Equal(GenesisState(reordered)));
  // The coins stay swapped, which was just shown not to matter, so the changed status alone makes
  // the states differ.
  reordered.mutable_proposals(1)->set_status(pb::PROPOSAL_STATUS_PASSED);
  EXPECT_FALSE(genesis.Equal(GenesisState(reordered)));

  EXPECT_EQ(genesis.GetProposals().proposals()[0].GetContent(), nullptr);
  ASSERT_TRUE(genesis.UnpackInterfaces(*GovRegistry()).has_value());
  // Read again after unpacking: the typed values are kept by the state itself and show in the list
  // it returns.
  const Proposals proposals = genesis.GetProposals();
  ASSERT_EQ(proposals.proposals().size(), 2u);
  EXPECT_EQ(proposals.proposals()[0].GetTitle(), "one");
  EXPECT_EQ(proposals.proposals()[1].GetTitle(), "two");
  EXPECT_TRUE(genesis.Equal(GenesisState(record))) << "unpacking keeps the records";

  pb::GenesisState unknown = record;
  // Breaks the second proposal only, so the first unpacks before the error. The registry's text
  // comes back without any mention of which proposal failed.
  unknown.mutable_proposals(1)->mutable_content()->set_type_url("/x.Y");
  EXPECT_EQ(GenesisState(unknown).UnpackInterfaces(*GovRegistry()).error().text(),
            "no concrete type registered for type URL /x.Y against interface *cosmos.gov.v1beta1.Content");
}

}  // namespace
}  // namespace sdk::x::gov::types
