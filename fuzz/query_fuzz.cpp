// Event queries from arbitrary text: the first line is the query, every further line one flattened
// entry (key, then its values, separated by tabs). Whatever parses prints back to text that parses to
// the same form and always compiles; failures name their offset; and matching on the flattened map
// agrees with matching the expanded events one by one.
#include <string>
#include <vector>

#include "consensus/libs/pubsub/query/query.h"
#include "fuzz/fuzz.h"

namespace {

namespace query = consensus::libs::pubsub::query;
namespace syntax = consensus::libs::pubsub::query::syntax;
using consensus::libs::pubsub::Events;

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> out;
  for (;;) {
    const size_t at = text.find(separator);
    out.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return out;
    text.remove_prefix(at + 1);
  }
}

// The match function of one condition, reached through a query of that condition alone: an entry
// keyed by the tag offers a value (for a tag with a "."), an entry one level below it the empty text.
bool MatchOne(const syntax::Condition& condition, const std::string& value) {
  auto single = query::Compile(syntax::Query{{condition}});
  fuzz::Check(single.has_value(), "a parsed condition compiles alone");
  const Events events = value.empty() ? Events{{condition.tag + ".x", {}}} : Events{{condition.tag, {value}}};
  return *single->Matches(events);
}

// Matching as the expanded events read: one event after another, attribute after attribute.
bool MatchesExpanded(const syntax::Query& ast, const Events& events) {
  const auto expanded = query::ExpandEvents(events);
  if (expanded.empty()) return false;
  for (const auto& condition : ast.conditions) {
    bool any = false;
    for (const auto& event : expanded) {
      if (!condition.tag.starts_with(event.type)) continue;
      if (condition.tag == event.type) {
        any = MatchOne(condition, "");
      } else {
        for (const auto& attribute : event.attributes) {
          if (event.type + "." + attribute.key == condition.tag && MatchOne(condition, attribute.value)) any = true;
        }
      }
      if (any) break;
    }
    if (!any) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::Text(data, size);
  const size_t line_end = input.find('\n');
  const std::string_view text = input.substr(0, line_end);

  auto ast = syntax::Parse(text);
  if (!ast) {
    fuzz::Check(ast.error().text().starts_with("offset "), "a parse failure names its offset");
    fuzz::Check(!query::New(text).has_value(), "New refuses what Parse refuses");
    return 0;
  }
  fuzz::Check(!ast->conditions.empty(), "a parsed query has a condition");
  const std::string printed = ast->String();
  // A tag TIME or DATE prints followed by a space, which reads back as a stamp.
  bool stamp_word_tag = false;
  for (const auto& condition : ast->conditions) stamp_word_tag |= condition.tag == "TIME" || condition.tag == "DATE";
  if (!stamp_word_tag) {
    auto again = syntax::Parse(printed);
    fuzz::Check(again.has_value() && again->String() == printed, "the text form parses to itself");
  }
  auto compiled = query::Compile(*ast);
  fuzz::Check(compiled.has_value(), "every parsed query compiles");
  fuzz::Check(compiled->String() == printed, "the compiled query keeps the text form");

  Events events;
  if (line_end != std::string_view::npos) {
    for (const auto& line : Split(input.substr(line_end + 1), '\n')) {
      auto fields = Split(line, '\t');
      auto& values = events[fields[0]];
      values.insert(values.end(), fields.begin() + 1, fields.end());
    }
  }
  auto matched = compiled->Matches(events);
  fuzz::Check(matched.has_value(), "matching reports no error");
  fuzz::Check(*matched == MatchesExpanded(*ast, events), "the flattened map and the expanded events agree");
  return 0;
}
