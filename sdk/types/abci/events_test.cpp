/*
 * Checks the event types by value: text forms, lookup by key, and the order kept by joining and
 * converting. Events are built through Make, so most of the lookups and conversions here also
 * depend on AppendAttributes.
 */
#include "sdk/types/abci/events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sdk::types::abci {
namespace {

// Starts from an event without attributes and appends them, because the attribute list holds the
// consensus type and cannot take Attribute values directly.
Event Make(std::string type, std::vector<Attribute> attributes) {
  return Event{std::move(type), {}}.AppendAttributes(attributes);
}

TEST(Attribute, TextAndConsensusForm) {
  const Attribute attribute{"sender", "abc"};
  EXPECT_EQ(attribute.String(), "sender: abc");
  const auto pair = attribute.ToKVPair();
  EXPECT_EQ(pair.key(), "sender");
  EXPECT_EQ(pair.value(), "abc");
  EXPECT_FALSE(pair.index());
}

TEST(Event, AppendAttributesLeavesTheOriginalAlone) {
  const Event base = Make("transfer", {{"a", "1"}});
  const Attribute more[] = {{"b", "2"}, {"c", "3"}};
  const Event grown = base.AppendAttributes(more);
  ASSERT_EQ(base.attributes.size(), 1u);
  ASSERT_EQ(grown.attributes.size(), 3u);
  // Index 0 is still the attribute of `base`; the appended ones follow from index 1.
  EXPECT_EQ(grown.attributes[1].key(), "b");
  EXPECT_EQ(grown.attributes[2].value(), "3");
  EXPECT_EQ(grown.type, "transfer");
}

TEST(Event, GetAttributeMatchesTheKeyExactly) {
  const Event event = Make("transfer", {{"amount", "1"}, {"amount", "2"}, {"Amount", "3"}});
  struct Case {
    const char* key;
    bool found;
    const char* value;
  };
  // "amount" occurs twice and the first one wins, "Amount" differs only in case, "amoun" is a mere
  // prefix, and the empty key matches nothing.
  const Case cases[] = {{"amount", true, "1"}, {"Amount", true, "3"}, {"amoun", false, ""}, {"", false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const auto [attribute, found] = event.GetAttribute(c.key);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(attribute.value, c.value);
    if (!c.found) {
      EXPECT_EQ(attribute.key, "");
    }
  }
}

// Event "a" gives "1" and its second match is ignored, "b" gives nothing, and "c" gives "3"
// although its first attribute has another key. That leaves two results from three events.
TEST(Events, GetAttributesTakesTheFirstOfEachEvent) {
  Events events;
  events = events.AppendEvent(Make("a", {{"amount", "1"}, {"amount", "2"}}));
  events = events.AppendEvent(Make("b", {{"sender", "x"}}));
  events = events.AppendEvent(Make("c", {{"other", "y"}, {"amount", "3"}, {"amount", "4"}}));

  const auto [found, any] = events.GetAttributes("amount");
  EXPECT_TRUE(any);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].value, "1");
  EXPECT_EQ(found[1].value, "3");

  const auto [none, some] = events.GetAttributes("missing");
  EXPECT_FALSE(some);
  EXPECT_TRUE(none.empty());
}

TEST(Events, JoinAndConvertKeepTheOrder) {
  const Events first{{Make("a", {{"k", "v"}})}};
  const Events second{{Make("b", {}), Make("c", {{"x", "y"}})}};
  const Events joined = first.AppendEvents(second);
  // Joining must not lengthen the list it is called on.
  EXPECT_EQ(first.events.size(), 1u);
  const auto abci = joined.ToABCIEvents();
  ASSERT_EQ(abci.size(), 3u);
  EXPECT_EQ(abci[0].type(), "a");
  EXPECT_EQ(abci[0].attributes(0).key(), "k");
  EXPECT_EQ(abci[1].type(), "b");
  EXPECT_EQ(abci[2].attributes(0).value(), "y");
  // Converts one event back, so both directions are covered.
  EXPECT_EQ(Event::FromABCI(abci[2]).GetAttribute("x").first.value, "y");
}

TEST(StringEvents, TextForm) {
  struct Case {
    const char* why;
    StringEvents events;
    const char* text;
  };
  // The expected texts show two tabs before an event and three before an attribute, with no break
  // at the end.
  const Case cases[] = {
      {"no events", {}, ""},
      {"one event, one attribute", {{{"transfer", {{"sender", "abc"}}}}}, "\t\t- transfer\n\t\t\t- sender: abc"},
      {"an event without attributes", {{{"a", {}}, {"b", {{"k", "v"}}}}}, "\t\t- a\n\t\t- b\n\t\t\t- k: v"},
      // Line breaks inside a value at the very end go with the rest.
      {"trailing breaks in a value", {{{"a", {{"k", "v\n\n"}}}}}, "\t\t- a\n\t\t\t- k: v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.events.String(), c.text);
  }
}

}  // namespace
}  // namespace sdk::types::abci
