/*
 * Compares deposits and votes by their protobuf text and renders lists of them for people to read.
 * Both list classes share the comparison in SameText, and the text of a vote goes through
 * OptionsText, which takes option names from the enumeration texts.
 */
#include "sdk/x/gov/types/deposit_vote.h"

#include <fmt/format.h>

#include "sdk/x/gov/types/enums.h"
#include "sdk/x/gov/types/text.h"

namespace sdk::x::gov::types {

namespace pb = ::cosmos::gov::v1beta1;

namespace {

// Order counts: the same records in another order are unequal. The size check comes first because
// the loop indexes both lists by the length of the first.
template <class M>
bool SameText(const std::vector<M>& a, const std::vector<M>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].ShortDebugString() != b[i].ShortDebugString()) return false;
  }
  return true;
}

// One option YES with weight one gives "VOTE_OPTION_YES:1.000000000000000000"; a vote without
// options gives an empty text.
std::string OptionsText(const pb::Vote& vote) {
  std::string out;
  for (const auto& option : vote.options()) {
    if (!out.empty()) out += " ";
    out += VoteOptionText(option.option()) + ":" + detail::DecText(option.weight());
  }
  return out;
}

}  // namespace

bool Empty(const pb::Deposit& deposit) { return deposit.ShortDebugString() == pb::Deposit().ShortDebugString(); }

bool Empty(const pb::Vote& vote) { return vote.ShortDebugString() == pb::Vote().ShortDebugString(); }

bool Deposits::Equal(const Deposits& other) const { return SameText(deposits_, other.deposits_); }

std::string Deposits::String() const {
  if (deposits_.empty()) return "[]";
  // The heading takes its id from the first deposit alone, so front() needs the empty check above.
  std::string out = fmt::format("Deposits for Proposal {}:", deposits_.front().proposal_id());
  for (const auto& deposit : deposits_) {
    out += fmt::format("\n  {}: {}", deposit.depositor(), detail::CoinsText(deposit.amount()));
  }
  return out;
}

bool Votes::Equal(const Votes& other) const { return SameText(votes_, other.votes_); }

std::string Votes::String() const {
  if (votes_.empty()) return "[]";
  std::string out = fmt::format("Votes for Proposal {}:", votes_.front().proposal_id());
  for (const auto& vote : votes_) out += fmt::format("\n  {}: {}", vote.voter(), OptionsText(vote));
  return out;
}

}  // namespace sdk::x::gov::types
