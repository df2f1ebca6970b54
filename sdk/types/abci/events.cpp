/*
 * Builds, searches and converts transaction events. An Event holds its attributes in the consensus
 * layer's type, so they are converted when appended or looked up, and copied whole when the event
 * itself is converted. The appending methods change a copy and return it, so the result is lost
 * unless the caller keeps it.
 */
#include "sdk/types/abci/events.h"

#include <fmt/format.h>

namespace sdk::types::abci {

std::string Attribute::String() const { return fmt::format("{}: {}", key, value); }

tendermint::abci::EventAttribute Attribute::ToKVPair() const {
  tendermint::abci::EventAttribute out;
  out.set_key(key);
  out.set_value(value);
  out.set_index(false);
  return out;
}

Event Event::AppendAttributes(std::span<const Attribute> more) const {
  Event out = *this;
  for (const auto& attribute : more) out.attributes.push_back(attribute.ToKVPair());
  return out;
}

std::pair<Attribute, bool> Event::GetAttribute(std::string_view key) const {
  for (const auto& attribute : attributes) {
    // Only key and value are carried over; the index flag of the stored attribute is dropped.
    if (attribute.key() == key) return {Attribute{attribute.key(), attribute.value()}, true};
  }
  return {Attribute{}, false};
}

Event Event::FromABCI(const tendermint::abci::Event& event) {
  return Event{event.type(), {event.attributes().begin(), event.attributes().end()}};
}

tendermint::abci::Event Event::ToABCI() const {
  tendermint::abci::Event out;
  out.set_type(type);
  for (const auto& attribute : attributes) *out.add_attributes() = attribute;
  return out;
}

Events Events::AppendEvent(Event event) const {
  Events out = *this;
  out.events.push_back(std::move(event));
  return out;
}

Events Events::AppendEvents(const Events& other) const {
  Events out = *this;
  // The copy is what grows, so `other` may be this same list.
  out.events.insert(out.events.end(), other.events.begin(), other.events.end());
  return out;
}

std::vector<tendermint::abci::Event> Events::ToABCIEvents() const {
  std::vector<tendermint::abci::Event> out;
  out.reserve(events.size());
  for (const auto& event : events) out.push_back(event.ToABCI());
  return out;
}

std::pair<std::vector<Attribute>, bool> Events::GetAttributes(std::string_view key) const {
  std::vector<Attribute> found;
  for (const auto& event : events) {
    // An event without the key adds nothing, so positions in the result do not tell which event a
    // value came from.
    if (auto [attribute, ok] = event.GetAttribute(key); ok) found.push_back(std::move(attribute));
  }
  // Taken before the move below, after which the content of `found` can no longer be relied on.
  const bool any = !found.empty();
  return {std::move(found), any};
}

std::string StringEvents::String() const {
  std::string out;
  for (const auto& event : events) {
    out += "\t\t- " + event.type + "\n";
    for (const auto& attribute : event.attributes) out += "\t\t\t- " + attribute.String() + "\n";
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace sdk::types::abci
