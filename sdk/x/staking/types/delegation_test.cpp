/*
 * Exercises the delegation types from the staking module: entry lists that grow, merge and shrink,
 * the JSON forms of the two query answers, and the wire bytes of one redelegation entry answer.
 * The entry tests change a wrapper through its methods and then inspect the protobuf record behind
 * it. The JSON tests compare exact text first and then read it back, so writer and reader are held
 * to the same form. Whether a list was never filled or was emptied is state kept outside the
 * record, so it is checked through EntriesFilled and the JSON text.
 */
#include "sdk/x/staking/types/delegation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/codec/types/marshal.h"
#include "tests/support/program_stop.h"

namespace sdk::x::staking::types {
namespace {

using sdk::types::Dec;
using sdk::types::Int;

// Builds an instant from whole seconds plus nanoseconds. With nanos left at 0, At(50) and At(50,
// 1) are different instants, which the merge test relies on.
google::protobuf::Timestamp At(int64_t seconds, int32_t nanos = 0) {
  google::protobuf::Timestamp t;
  t.set_seconds(seconds);
  t.set_nanos(nanos);
  return t;
}

// Both entry kinds get the same completion instant, so a single table drives both IsMature
// overloads and shows that they agree.
TEST(DelegationEntries, MaturityAndHold) {
  pb::UnbondingDelegationEntry unbonding;
  *unbonding.mutable_completion_time() = At(100, 5);
  pb::RedelegationEntry redelegation;
  *redelegation.mutable_completion_time() = At(100, 5);
  struct Case {
    google::protobuf::Timestamp now;
    bool mature;
  };
  // The cases sit tightly around 100 s 5 ns. The equal instant is mature, 100 s 4 ns is not, and
  // At(101) is mature although its nanos (0) are below 5, so seconds must be compared before
  // nanoseconds.
  const Case cases[] = {{At(100, 5), true}, {At(100, 6), true}, {At(101), true}, {At(100, 4), false}, {At(99), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now.ShortDebugString());
    EXPECT_EQ(IsMature(unbonding, c.now), c.mature);
    EXPECT_EQ(IsMature(redelegation, c.now), c.mature);
  }
  EXPECT_FALSE(OnHold(unbonding));
  unbonding.set_unbonding_on_hold_ref_count(1);
  EXPECT_TRUE(OnHold(unbonding));
  // The count is a signed field, so it can go below zero. OnHold asks for a count above zero,
  // hence -1 reads as not held, just like the unset 0 checked before it.
  redelegation.set_unbonding_on_hold_ref_count(-1);
  EXPECT_FALSE(OnHold(redelegation));
}

// AddEntry returns true when it appends and false when it merges. Three appends come first, two of
// them differing from the first entry in only one half of the merge key.
TEST(DelegationEntries, UnbondingEntriesMergeOnTheSameHeightAndInstant) {
  UnbondingDelegation ubd;
  EXPECT_TRUE(ubd.AddEntry(10, At(50), sdk::types::NewInt(100), 1));
  EXPECT_TRUE(ubd.AddEntry(10, At(50, 1), sdk::types::NewInt(7), 2)) << "a nanosecond apart";
  EXPECT_TRUE(ubd.AddEntry(11, At(50), sdk::types::NewInt(8), 3)) << "another height";
  // A non-zero hold count is planted on the first entry so that the merge below can be seen to
  // leave it alone.
  ubd.mutable_record().mutable_entries(0)->set_unbonding_on_hold_ref_count(4);
  // Same height 10 and instant 50 s as entry 0, so 100 + 25 = 125 goes into both of its balances.
  // The id 9 passed here is not stored: the entry keeps id 1 and its hold count 4, and the list
  // stays at three.
  EXPECT_FALSE(ubd.AddEntry(10, At(50), sdk::types::NewInt(25), 9));
  ASSERT_EQ(ubd.record().entries_size(), 3);
  const auto& merged = ubd.record().entries(0);
  EXPECT_EQ(merged.balance(), "125");
  EXPECT_EQ(merged.initial_balance(), "125");
  EXPECT_EQ(merged.unbonding_id(), 1u);
  EXPECT_EQ(merged.unbonding_on_hold_ref_count(), 4);
  EXPECT_EQ(ubd.record().entries(1).balance(), "7");
  EXPECT_EQ(ubd.record().entries(2).unbonding_id(), 3u);
  EXPECT_EQ(ubd.record().entries(2).unbonding_on_hold_ref_count(), 0);

  // Taking out the middle entry leaves ids 1 and 3 in that order, so the last entry moves from
  // index 2 to index 1. Indexes held from before a removal are therefore stale.
  ubd.RemoveEntry(1);
  ASSERT_EQ(ubd.record().entries_size(), 2);
  EXPECT_EQ(ubd.record().entries(0).unbonding_id(), 1u);
  EXPECT_EQ(ubd.record().entries(1).unbonding_id(), 3u);
  // Index 2 was valid a moment ago but now equals the size, the smallest value out of range.
  EXPECT_PROGRAM_STOP(ubd.RemoveEntry(2), "entry index 2 out of range: 2 entries");
}

TEST(DelegationEntries, RedelegationEntriesAlwaysAppend) {
  Redelegation red;
  // The two calls differ only in their unbonding id. An UnbondingDelegation would merge such a
  // pair; here both stay as separate entries.
  red.AddEntry(10, At(50), sdk::types::NewInt(100), *Dec::FromString("1.5"), 1);
  red.AddEntry(10, At(50), sdk::types::NewInt(100), *Dec::FromString("1.5"), 2);
  ASSERT_EQ(red.record().entries_size(), 2);
  EXPECT_EQ(red.record().entries(1).unbonding_id(), 2u);
  // shares_dst holds the Marshal form of the decimal rather than the text "1.5", so the
  // expectation is built with Marshal too.
  EXPECT_EQ(red.record().entries(1).shares_dst(), Dec::FromString("1.5")->Marshal());
  red.RemoveEntry(0);
  EXPECT_EQ(red.record().entries(0).unbonding_id(), 2u);
  red.RemoveEntry(0);
  // The record has no entries left at this point, so the second half of EntriesFilled is false and
  // the answer can only come from the filled_ flag.
  EXPECT_TRUE(red.EntriesFilled()) << "emptied, not never filled";
  EXPECT_PROGRAM_STOP(red.RemoveEntry(0), "entry index 0 out of range: 0 entries");
}

TEST(DelegationResponseJson, WrittenInFieldOrderAndReadBack) {
  pb::DelegationResponse response;
  response.mutable_delegation()->set_delegator_address("cosmos1d");
  response.mutable_delegation()->set_validator_address("cosmosvaloper1v");
  // Shares go into the record in their Marshal form, while the JSON shows the decimal with 18
  // places: 2.5 becomes "2.500000000000000000".
  response.mutable_delegation()->set_shares(Dec::FromString("2.5")->Marshal());
  response.mutable_balance()->set_denom("uvyr");
  response.mutable_balance()->set_amount("42");
  const std::string json = DelegationResponseJSON(response);
  EXPECT_EQ(json, R"({"delegation":{"delegator_address":"cosmos1d","validator_address":"cosmosvaloper1v",)"
                  R"("shares":"2.500000000000000000"},"balance":{"denom":"uvyr","amount":"42"}})");
  auto read = DelegationResponseFromJSON(json);
  ASSERT_TRUE(read.has_value()) << read.error().text();
  // Comparing serialized bytes covers the whole record at once, including fields the JSON might
  // have dropped.
  EXPECT_EQ(read->SerializeAsString(), response.SerializeAsString());

  // Empty texts are left out; unset numbers write as zero.
  EXPECT_EQ(DelegationResponseJSON(pb::DelegationResponse()),
            R"({"delegation":{"shares":"0.000000000000000000"},"balance":{"amount":"0"}})");

  // In turn: shares that are no number, a fraction where an integer is needed, an amount given as
  // a JSON number instead of a string, an array in place of an object, and a document cut short.
  for (const char* bad : {R"({"delegation":{"shares":"x"}})", R"({"balance":{"amount":"1.5"}})",
                          R"({"balance":{"amount":7}})", R"({"delegation":[]})", R"({"delegation":{})"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(DelegationResponseFromJSON(bad).has_value());
  }
}

TEST(DelegationResponseJson, TextOfAList) {
  pb::DelegationResponse a;
  a.mutable_delegation()->set_delegator_address("cosmos1a");
  a.mutable_balance()->set_amount("1");
  pb::DelegationResponse b;
  b.mutable_delegation()->set_delegator_address("cosmos1b");
  const std::string text = DelegationResponsesString({a, b});
  // The first line feed separates the two records. Everything after it must equal the text of b
  // exactly, which fails if the trailing line feed survives the trim.
  const auto line_feed = text.find('\n');
  ASSERT_NE(line_feed, std::string::npos);
  EXPECT_EQ(text.substr(0, line_feed), a.ShortDebugString());
  EXPECT_EQ(text.substr(line_feed + 1), b.ShortDebugString()) << "no line feed after the last";
  EXPECT_NE(text.find("cosmos1a"), std::string::npos);
  EXPECT_EQ(DelegationResponsesString({}), "");
  EXPECT_EQ(DelegationResponsesString({pb::DelegationResponse()}), "") << "an empty record's text trims away";
}

// Builds an entry with fixed amounts (balance 100, shares 99.5), so tests vary only the fields
// that JSON leaves out at zero, plus the time.
pb::RedelegationEntry Entry(int64_t height, google::protobuf::Timestamp at, uint64_t id, int64_t hold) {
  pb::RedelegationEntry entry;
  entry.set_creation_height(height);
  *entry.mutable_completion_time() = at;
  entry.set_initial_balance("100");
  entry.set_shares_dst(Dec::FromString("99.5")->Marshal());
  entry.set_unbonding_id(id);
  entry.set_unbonding_on_hold_ref_count(hold);
  return entry;
}

TEST(RedelegationResponseJson, NullAgainstEmptyListsAndOmittedZeros) {
  // Two lists are in play, each with its own marker: the flag inside the redelegation and the
  // optional around the answer's entries. Untouched, both write null.
  RedelegationResponse response;
  response.redelegation.mutable_record().set_delegator_address("cosmos1d");
  response.redelegation.mutable_record().set_validator_dst_address("cosmosvaloper1dst");
  EXPECT_EQ(response.MarshalJSON(),
            R"({"redelegation":{"delegator_address":"cosmos1d","validator_dst_address":"cosmosvaloper1dst",)"
            R"("entries":null},"entries":null})");

  // Both markers have to be set separately. No entry is added, so the change from null to [] comes
  // from the markers alone.
  response.redelegation.MarkEntriesFilled();
  response.entries.emplace();
  EXPECT_EQ(response.MarshalJSON(),
            R"({"redelegation":{"delegator_address":"cosmos1d","validator_dst_address":"cosmosvaloper1dst",)"
            R"("entries":[]},"entries":[]})");
  // Reads back one document with [] and one with null. Equal text after the round trip shows that
  // the reader restores the difference.
  for (const std::string& json : {response.MarshalJSON(), RedelegationResponse().MarshalJSON()}) {
    SCOPED_TRACE(json);
    auto read = RedelegationResponse::UnmarshalJSON(json);
    ASSERT_TRUE(read.has_value()) << read.error().text();
    EXPECT_EQ(read->MarshalJSON(), json);
  }

  // Decoding gives lists never filled.
  EXPECT_FALSE(RedelegationResponse::FromProto(response.ToProto()).entries.has_value());
  // A protobuf repeated field cannot tell empty from never filled, so the markers set above are
  // lost on the way through ToProto.
  EXPECT_FALSE(RedelegationResponse::FromProto(response.ToProto()).redelegation.EntriesFilled());
}

TEST(RedelegationResponseJson, EntriesWithTimesAndNumbers) {
  RedelegationResponse response;
  // The entry is added straight to the record without MarkEntriesFilled. The list still counts as
  // filled because EntriesFilled also looks at the number of entries.
  response.redelegation.mutable_record().set_validator_src_address("cosmosvaloper1src");
  *response.redelegation.mutable_record().add_entries() = Entry(0, At(1700000000, 500000000), 0, 0);
  pb::RedelegationEntryResponse element;
  *element.mutable_redelegation_entry() = Entry(12, At(1700000000, 123), 3, 2);
  element.set_balance("77");
  response.entries.emplace({element});
  const std::string json = response.MarshalJSON();
  // The first entry has height, id and hold count 0, so those keys are absent; the second shows
  // all of them. Fractions of a second lose trailing zeros but keep leading ones: 500000000 ns
  // writes as .5 and 123 ns as .000000123.
  EXPECT_EQ(json, R"({"redelegation":{"validator_src_address":"cosmosvaloper1src","entries":[)"
                  R"({"completion_time":"2023-11-14T22:13:20.5Z","initial_balance":"100",)"
                  R"("shares_dst":"99.500000000000000000"}]},)"
                  R"("entries":[{"redelegation_entry":{"creation_height":12,"completion_time":)"
                  R"("2023-11-14T22:13:20.000000123Z","initial_balance":"100","shares_dst":"99.500000000000000000",)"
                  R"("unbonding_id":3,"unbonding_on_hold_ref_count":2},"balance":"77"}]})");

  auto read = RedelegationResponse::UnmarshalJSON(json);
  ASSERT_TRUE(read.has_value()) << read.error().text();
  // Bytes and JSON are both compared, since the bytes carry no trace of null against [].
  EXPECT_EQ(read->ToProto().SerializeAsString(), response.ToProto().SerializeAsString());
  EXPECT_EQ(read->MarshalJSON(), json);

  // Times in other zones read as the same instant.
  auto zoned = RedelegationResponse::UnmarshalJSON(
      R"({"redelegation":{"entries":[{"completion_time":"2023-11-15T00:13:20.25+02:00"}]}})");
  ASSERT_TRUE(zoned.has_value()) << zoned.error().text();
  // 00:13:20.25 on the 15th at +02:00 is 22:13:20.25 UTC on the 14th, which is 1700000000 s and
  // 250000000 ns.
  EXPECT_EQ(zoned->redelegation.record().entries(0).completion_time().seconds(), 1700000000);
  EXPECT_EQ(zoned->redelegation.record().entries(0).completion_time().nanos(), 250000000);

  // In turn: text that is no time, 19 decimal places where a Dec holds 18, a sign without digits,
  // an object in place of a list, a number in place of an entry, and a height given as a string.
  for (const char* bad : {
           R"({"redelegation":{"entries":[{"completion_time":"yesterday"}]}})",
           R"({"redelegation":{"entries":[{"shares_dst":"1.0000000000000000001"}]}})",
           R"({"entries":[{"balance":"-"}]})",
           R"({"entries":{}})",
           R"({"entries":[7]})",
           R"({"redelegation":{"entries":[{"creation_height":"1"}]}})",
       }) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(RedelegationResponse::UnmarshalJSON(bad).has_value());
  }
}

TEST(RedelegationResponseWire, EntryBalanceIsFieldFour) {
  pb::RedelegationEntryResponse response;
  response.set_balance("5");
  // The expected text is 13 bytes: 2 for the outer tag and length, 8 for the entry, 3 for the
  // balance. The length is passed explicitly because the literal contains a zero byte that would
  // otherwise end it.
  auto bytes = codec::types::Marshal(response);
  ASSERT_TRUE(bytes.has_value());
  // The non-nullable entry (field 1, its always-written time and "0" texts),
  // then field 4: tag 0x22, length 1, "5".
  EXPECT_EQ(platform::ToString(*bytes), std::string("\x0a\x08\x12\x00\x1a\x01\x30\x22\x01\x30"
                                                    "\x22\x01\x35",
                                                    13));
}

}  // namespace
}  // namespace sdk::x::staking::types
