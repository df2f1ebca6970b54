/*
 * Compares governance parameters and tally counts by value rather than by stored text. Each number
 * is read from its wire text first, and the texts themselves are compared when either side does
 * not read. Coin lists work the same way, with a comparison of the whole records as the fallback.
 * Periods are compared field by field.
 */
#include "sdk/x/gov/types/params.h"

#include <google/protobuf/util/message_differencer.h>

#include "sdk/types/math/coin_proto.h"

namespace sdk::x::gov::types {

namespace pb = ::cosmos::gov::v1beta1;

namespace {

// Texts that do not read compare as texts; unset reads as zero, as it is written.
template <class Read>
bool SameNumber(const std::string& a, const std::string& b, Read read) {
  auto x = read(a.empty() ? std::string("0") : a);
  auto y = read(b.empty() ? std::string("0") : b);
  // An unreadable side never equals a readable one, since the original texts then differ.
  if (!x || !y) return a == b;
  return x->Equal(*y);
}

bool SameInt(const std::string& a, const std::string& b) {
  return SameNumber(a, b, [](const std::string& t) { return sdk::types::IntFromWire(t); });
}

bool SameDec(const std::string& a, const std::string& b) {
  return SameNumber(a, b, [](const std::string& t) { return sdk::types::DecFromWire(t); });
}

// Nothing is normalised: 1 s differs from 0 s plus 1000000000 ns. An unset duration equals a zero
// one.
bool SameDuration(const google::protobuf::Duration& a, const google::protobuf::Duration& b) {
  return a.seconds() == b.seconds() && a.nanos() == b.nanos();
}

}  // namespace

bool Equals(const pb::TallyResult& a, const pb::TallyResult& b) {
  return SameInt(a.yes(), b.yes()) && SameInt(a.abstain(), b.abstain()) && SameInt(a.no(), b.no()) &&
         SameInt(a.no_with_veto(), b.no_with_veto());
}

bool Equal(const pb::DepositParams& a, const pb::DepositParams& b) {
  if (!SameDuration(a.max_deposit_period(), b.max_deposit_period())) return false;
  auto x = sdk::types::CoinsFromProto(a.min_deposit());
  auto y = sdk::types::CoinsFromProto(b.min_deposit());
  // One unreadable list is enough to come here, where the order of the coins counts.
  if (!x || !y) return google::protobuf::util::MessageDifferencer::Equals(a, b);
  // Equal sorts both lists in place: these are copies.
  return x->Equal(*y);
}

bool Equal(const pb::VotingParams& a, const pb::VotingParams& b) {
  return SameDuration(a.voting_period(), b.voting_period());
}

bool Equal(const pb::TallyParams& a, const pb::TallyParams& b) {
  return SameDec(a.quorum(), b.quorum()) && SameDec(a.threshold(), b.threshold()) &&
         SameDec(a.veto_threshold(), b.veto_threshold());
}

}  // namespace sdk::x::gov::types
