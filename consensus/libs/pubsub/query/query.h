// consensus/libs/pubsub/query/query.h — compiled event queries: one matcher per condition, answering
// whether a set of flattened events satisfies every condition.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "consensus/libs/pubsub/pubsub.h"
#include "consensus/libs/pubsub/query/syntax/syntax.h"
#include "platform/result.h"

namespace consensus::libs::pubsub::query {

// What matching reads of an event: its type and its attributes' keys and values.
struct EventAttribute {
  std::string key;
  std::string value;
  bool index = false;
};

struct Event {
  std::string type;
  std::vector<EventAttribute> attributes;
};

// A compiled query. The default-constructed one is the absent query, which matches everything. A
// compiled query never changes; copies share it.
class Query final : public pubsub::Query {
 public:
  Query() = default;

  // True when `events` is not empty and every condition accepts at least one of its events; the
  // absent query matches any events. Never an error.
  platform::Result<bool> Matches(const Events& events) const override;
  // "<empty>" for the absent query, else the parse tree's text form.
  std::string String() const override;
  // The parse tree; empty for the absent query.
  const syntax::Query& Syntax() const;

  bool IsAbsent() const { return compiled_ == nullptr; }

 private:
  struct Compiled;
  explicit Query(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
  friend platform::Result<Query> Compile(const syntax::Query& ast);

  std::shared_ptr<const Compiled> compiled_;
};

// Parses `text` (its errors returned unchanged) and compiles it.
platform::Result<Query> New(std::string_view text);

// New, stopping the program with the error when `text` does not compile.
Query MustCompile(std::string_view text);

// Compiles each condition in order; the first failure is "compile <condition>: <error>".
platform::Result<Query> Compile(const syntax::Query& ast);

// One event per entry: the key split at its last "." into the event type (empty without a ".") and
// the attribute key, with one attribute per value.
std::vector<Event> ExpandEvents(const Events& events);

// Compiles the pattern that finds the number at the start of an attribute value; at start-up.
void CompileNumberPattern();

}  // namespace consensus::libs::pubsub::query
