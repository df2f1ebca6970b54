// sdk/types/abci/events.h — the transaction layer's events: typed lists of key-value attributes, their
// text forms, and the conversions to and from the consensus layer's events.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tendermint/abci/types.pb.h"

namespace sdk::types::abci {

struct Attribute {
  std::string key;
  std::string value;

  // "key: value".
  std::string String() const;
  // The consensus layer's attribute with the same key and value, not indexed.
  tendermint::abci::EventAttribute ToKVPair() const;
};

struct Event {
  std::string type;
  std::vector<tendermint::abci::EventAttribute> attributes;

  // A copy with `more` appended in order; this event stays as it is.
  Event AppendAttributes(std::span<const Attribute> more) const;
  // The first attribute whose key is exactly `key`, and true; or an empty attribute and false.
  std::pair<Attribute, bool> GetAttribute(std::string_view key) const;

  static Event FromABCI(const tendermint::abci::Event& event);
  tendermint::abci::Event ToABCI() const;
};

struct Events {
  std::vector<Event> events;

  Events AppendEvent(Event event) const;
  // This list first, then `other`.
  Events AppendEvents(const Events& other) const;
  std::vector<tendermint::abci::Event> ToABCIEvents() const;
  // The first attribute with `key` of each event that has one, in order; and whether any was found.
  std::pair<std::vector<Attribute>, bool> GetAttributes(std::string_view key) const;
};

struct StringEvent {
  std::string type;
  std::vector<Attribute> attributes;
};

struct StringEvents {
  std::vector<StringEvent> events;

  // One line per event ("\t\t- type") followed by one line per attribute ("\t\t\t- key: value"),
  // without the final line break; empty for no events.
  std::string String() const;
};

}  // namespace sdk::types::abci
