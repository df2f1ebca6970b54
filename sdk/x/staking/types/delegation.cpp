/*
 * Maintains the entry lists of unbonding delegations and redelegations, and turns delegation and
 * redelegation responses into JSON and back. Amounts and shares are kept in the records as wire
 * text, so arithmetic and JSON output first parse them and results are written back as text.
 * Reading JSON goes the other way: members are decoded into locals, their kinds checked, their
 * texts converted, and only then stored in the record. Much of the care goes into keeping unset
 * apart from zero, and a null list apart from an empty one.
 */
#include "sdk/x/staking/types/delegation.h"

#include <fmt/format.h>

#include "platform/error.h"
#include "platform/json.h"
#include "platform/rfc3339.h"
#include "sdk/types/math/coin_proto.h"

namespace sdk::x::staking::types {

using platform::Error;
using platform::Result;
using sdk::types::Dec;
using sdk::types::DecFromWireOrUnset;
using sdk::types::DecToWire;
using sdk::types::Int;
using sdk::types::IntFromWireOrUnset;
using sdk::types::IntToWire;
namespace json = platform::json;

namespace {

// An equal instant counts as reached: a completion time of 100 s is mature when now is 100 s, but
// not at 99 s and 999'999'999 ns.
bool NotAfter(const google::protobuf::Timestamp& t, const google::protobuf::Timestamp& now) {
  return platform::Instant{t.seconds(), t.nanos()} <= platform::Instant{now.seconds(), now.nanos()};
}

template <class Entries>
void RemoveAt(Entries& entries, size_t i) {
  // Checked before erasing, because erasing past the end is undefined behaviour. The size is a
  // signed int in protobuf, hence the cast.
  if (i >= static_cast<size_t>(entries.size())) {
    platform::fatal(fmt::format("entry index {} out of range: {} entries", i, entries.size()));
  }
  // Later entries move down by one, so a loop that removes entry i must look at i again before
  // going on.
  entries.erase(entries.begin() + static_cast<int>(i));
}

// Leaves the member out altogether when the text is empty, rather than writing "".
void AddIfNotEmpty(json::Value& object, std::string key, const std::string& text) {
  if (!text.empty()) object.Add(std::move(key), json::Value::String(text));
}

// The caller passes the zero test separately because the number is already wrapped as a JSON
// value, signed or unsigned.
void AddIfNotZero(json::Value& object, std::string key, json::Value number, bool zero) {
  if (!zero) object.Add(std::move(key), std::move(number));
}

json::Value IntJSON(const std::string& wire) { return json::Value::Raw(IntFromWireOrUnset(wire).MarshalJSON()); }
// Decimals are stored scaled by 10^18, so the text has to go through Dec and can't be copied into
// the JSON as it stands.
json::Value DecJSON(const std::string& wire) { return json::Value::Raw(DecFromWireOrUnset(wire).MarshalJSON()); }

// A JSON text of an integer or decimal into its wire text; no text stays unset.
Result<std::string> IntWire(const std::optional<std::string>& text) {
  // Empty wire text means unset, which later reads can tell from a written zero.
  if (!text) return std::string();
  auto v = Int::Unmarshal(*text);
  if (!v) return v.error();
  return IntToWire(*v);
}

Result<std::string> DecWire(const std::optional<std::string>& text) {
  if (!text) return std::string();
  // JSON carries the human form and the record the scaled one: "0.1" is stored as
  // "100000000000000000". This is why FromString is used here and not the wire parser.
  auto v = Dec::FromString(*text);
  if (!v) return v.error();
  return DecToWire(*v);
}

// A string member read as present or absent (JSON null is absent).
struct OptionalText {
  // Holds the raw value rather than a string, so that null, a string and a wrong kind can still be
  // told apart after decoding.
  json::Value value;
  std::optional<std::string> Get() const {
    // Any other kind also reads as absent here, so CheckText has to run first or a number would be
    // silently dropped.
    if (value.kind == json::Value::Kind::kString) return value.text;
    return std::nullopt;
  }
};

// The text of a value that must be a JSON string or null.
Result<void> CheckText(const json::Value& value, std::string_view field) {
  if (value.is_null() || value.kind == json::Value::Kind::kString) return platform::Ok();
  return Error(fmt::format("json: cannot unmarshal value into field {} of type string", field));
}

}  // namespace

Dec Delegation::GetShares() const { return DecFromWireOrUnset(record().shares()); }

// Matures at the completion time itself, not just after it.
bool IsMature(const pb::UnbondingDelegationEntry& entry, const google::protobuf::Timestamp& now) {
  return NotAfter(entry.completion_time(), now);
}

bool IsMature(const pb::RedelegationEntry& entry, const google::protobuf::Timestamp& now) {
  return NotAfter(entry.completion_time(), now);
}

// Merges into an entry with the same height and completion time, otherwise appends a new one. The
// return value tells which: true means a new entry now carries unbonding_id; false means the id
// was not used and the existing entry keeps its own.
bool UnbondingDelegation::AddEntry(int64_t creation_height, const google::protobuf::Timestamp& completion_time,
                                   const Int& balance, uint64_t unbonding_id) {
  for (pb::UnbondingDelegationEntry& entry : *mutable_record().mutable_entries()) {
    // Seconds and nanoseconds must both match, so entries made at one height but ending at
    // different instants stay separate.
    if (entry.creation_height() == creation_height && entry.completion_time().seconds() == completion_time.seconds() &&
        entry.completion_time().nanos() == completion_time.nanos()) {
      // Balance and initial balance are raised separately because they may differ by now: adding
      // 50 to an entry with balance 90 and initial balance 100 gives 140 and 150.
      entry.set_balance(IntToWire(IntFromWireOrUnset(entry.balance()).Add(balance)));
      entry.set_initial_balance(IntToWire(IntFromWireOrUnset(entry.initial_balance()).Add(balance)));
      return false;
    }
  }
  pb::UnbondingDelegationEntry* entry = mutable_record().add_entries();
  entry->set_creation_height(creation_height);
  *entry->mutable_completion_time() = completion_time;
  // A new entry starts with both amounts equal.
  entry->set_initial_balance(IntToWire(balance));
  entry->set_balance(IntToWire(balance));
  entry->set_unbonding_id(unbonding_id);
  return true;
}

void UnbondingDelegation::RemoveEntry(size_t i) { RemoveAt(*mutable_record().mutable_entries(), i); }

// Always appends, even when an entry with the same height and completion time exists, unlike the
// unbonding version above.
void Redelegation::AddEntry(int64_t creation_height, const google::protobuf::Timestamp& completion_time,
                            const Int& initial_balance, const Dec& shares_dst, uint64_t unbonding_id) {
  pb::RedelegationEntry* entry = mutable_record().add_entries();
  entry->set_creation_height(creation_height);
  *entry->mutable_completion_time() = completion_time;
  entry->set_initial_balance(IntToWire(initial_balance));
  entry->set_shares_dst(DecToWire(shares_dst));
  entry->set_unbonding_id(unbonding_id);
  // Marks the list as present for MarshalJSON. Removing entries doesn't clear the mark, so a list
  // emptied by RemoveEntry is written as [] and not null.
  filled_ = true;
}

void Redelegation::RemoveEntry(size_t i) { RemoveAt(*mutable_record().mutable_entries(), i); }

// ---------------------------------------------------------------------------------------------------
// Delegation responses

std::string DelegationResponseJSON(const pb::DelegationResponse& response) {
  json::Value delegation = json::Value::Object();
  AddIfNotEmpty(delegation, "delegator_address", response.delegation().delegator_address());
  AddIfNotEmpty(delegation, "validator_address", response.delegation().validator_address());
  // Shares and amount are written even when unset, whereas empty addresses and an empty denom are
  // left out.
  delegation.Add("shares", DecJSON(response.delegation().shares()));
  json::Value balance = json::Value::Object();
  AddIfNotEmpty(balance, "denom", response.balance().denom());
  balance.Add("amount", IntJSON(response.balance().amount()));
  json::Value out = json::Value::Object();
  out.Add("delegation", std::move(delegation)).Add("balance", std::move(balance));
  // Members come out in the order they were added, so reordering the Add calls changes the output
  // text.
  return json::WriteCompact(out, json::KeyOrder::kAsGiven);
}

Result<pb::DelegationResponse> DelegationResponseFromJSON(std::string_view text) {
  pb::DelegationResponse response;
  pb::Delegation& delegation = *response.mutable_delegation();
  std::string delegator, validator, denom;
  OptionalText shares, amount;
  // The records hold pointers to the locals above, and the outer record points to the two inner
  // ones, so all of them must stay alive until decoding is done.
  const json::Record delegation_fields{{
      {"delegator_address", &delegator},
      {"validator_address", &validator},
      {"shares", &shares.value},
  }};
  const json::Record balance_fields{{{"denom", &denom}, {"amount", &amount.value}}};
  const json::Record fields{{{"delegation", &delegation_fields}, {"balance", &balance_fields}}};
  VYROP_TRY(json::DecodeWhole(text, &fields));
  // Rejects a number such as 5 given for shares; without this it would be taken as missing and
  // stored as unset.
  VYROP_TRY(CheckText(shares.value, "shares"));
  VYROP_TRY(CheckText(amount.value, "amount"));

  // Both conversions finish before the response is filled, and the first failure is returned to
  // the caller.
  auto shares_wire = DecWire(shares.Get());
  if (!shares_wire) return shares_wire.error();
  auto amount_wire = IntWire(amount.Get());
  if (!amount_wire) return amount_wire.error();
  delegation.set_delegator_address(std::move(delegator));
  delegation.set_validator_address(std::move(validator));
  delegation.set_shares(std::move(*shares_wire));
  response.mutable_balance()->set_denom(std::move(denom));
  response.mutable_balance()->set_amount(std::move(*amount_wire));
  return response;
}

std::string DelegationResponsesString(const std::vector<pb::DelegationResponse>& responses) {
  std::string out;
  for (const pb::DelegationResponse& response : responses) out += response.ShortDebugString() + "\n";
  // Trims both ends of the joined text, which removes the newline after the last response while
  // those between responses stay.
  const auto first = out.find_first_not_of(" \t\n\r\v\f");
  // Happens for an empty list, and also when the text holds nothing but newlines.
  if (first == std::string::npos) return std::string();
  const auto last = out.find_last_not_of(" \t\n\r\v\f");
  // Both positions are inclusive, hence the + 1: first 0 and last 4 give five characters.
  return out.substr(first, last - first + 1);
}

// ---------------------------------------------------------------------------------------------------
// Redelegation responses

namespace {

// Zero numbers are left out, but the time, the initial balance and the shares are written in every
// case. Both the inner and the outer list of a redelegation response use this form.
json::Value EntryJSON(const pb::RedelegationEntry& entry) {
  json::Value out = json::Value::Object();
  AddIfNotZero(out, "creation_height", json::Value::Int(entry.creation_height()), entry.creation_height() == 0);
  out.Add("completion_time", json::Value::String(platform::FormatRFC3339(entry.completion_time().seconds(),
                                                                         entry.completion_time().nanos())));
  out.Add("initial_balance", IntJSON(entry.initial_balance()));
  out.Add("shares_dst", DecJSON(entry.shares_dst()));
  AddIfNotZero(out, "unbonding_id", json::Value::Uint(entry.unbonding_id()), entry.unbonding_id() == 0);
  AddIfNotZero(out, "unbonding_on_hold_ref_count", json::Value::Int(entry.unbonding_on_hold_ref_count()),
               entry.unbonding_on_hold_ref_count() == 0);
  return out;
}

// Reads back what EntryJSON writes. The numbers start at zero, so members that were left out on
// writing return to the same value.
Result<pb::RedelegationEntry> EntryFromJSON(const json::Value& value) {
  int64_t creation_height = 0;
  int64_t hold = 0;
  uint64_t unbonding_id = 0;
  OptionalText completion_time, initial_balance, shares_dst;
  const json::Record fields{{
      {"creation_height", &creation_height},
      {"completion_time", &completion_time.value},
      {"initial_balance", &initial_balance.value},
      {"shares_dst", &shares_dst.value},
      {"unbonding_id", &unbonding_id},
      {"unbonding_on_hold_ref_count", &hold},
  }};
  // The decoder takes text, so the already parsed element is written out again before its members
  // are read.
  VYROP_TRY(json::DecodeWhole(json::WriteCompact(value, json::KeyOrder::kAsGiven), &fields));
  VYROP_TRY(CheckText(completion_time.value, "completion_time"));
  VYROP_TRY(CheckText(initial_balance.value, "initial_balance"));
  VYROP_TRY(CheckText(shares_dst.value, "shares_dst"));

  pb::RedelegationEntry entry;
  entry.set_creation_height(creation_height);
  // Without a time the field is not touched, leaving the timestamp unset in the entry.
  if (auto text = completion_time.Get()) {
    auto instant = platform::ParseRFC3339(*text);
    if (!instant) return instant.error();
    entry.mutable_completion_time()->set_seconds(instant->seconds);
    entry.mutable_completion_time()->set_nanos(instant->nanos);
  }
  auto initial = IntWire(initial_balance.Get());
  if (!initial) return initial.error();
  entry.set_initial_balance(std::move(*initial));
  auto shares = DecWire(shares_dst.Get());
  if (!shares) return shares.error();
  entry.set_shares_dst(std::move(*shares));
  entry.set_unbonding_id(unbonding_id);
  entry.set_unbonding_on_hold_ref_count(hold);
  return entry;
}

// The elements of a JSON list, none for null; anything else fails.
Result<std::optional<std::vector<json::Value>>> ListOf(const json::Value& value, std::string_view field) {
  // The outer optional is empty only for null; an empty JSON list gives a present vector with no
  // elements, and the callers depend on that difference.
  if (value.is_null()) return std::optional<std::vector<json::Value>>();
  if (value.kind != json::Value::Kind::kArray) {
    return Error(fmt::format("json: cannot unmarshal value into field {} of type list", field));
  }
  return std::optional<std::vector<json::Value>>(value.elements);
}

}  // namespace

RedelegationResponse RedelegationResponse::FromProto(const pb::RedelegationResponse& record) {
  RedelegationResponse out{Redelegation(record.redelegation()), std::nullopt};
  // A protobuf repeated field can't tell empty from missing, so a record without entries gives no
  // list, which MarshalJSON writes as null.
  if (record.entries_size() > 0) out.entries.emplace(record.entries().begin(), record.entries().end());
  return out;
}

pb::RedelegationResponse RedelegationResponse::ToProto() const {
  pb::RedelegationResponse record;
  *record.mutable_redelegation() = redelegation.record();
  // Absent and empty lists give the same record here, so going through a record and back turns an
  // empty list into an absent one.
  if (entries) {
    for (const auto& entry : *entries) *record.add_entries() = entry;
  }
  return record;
}

std::string RedelegationResponse::MarshalJSON() const {
  const pb::Redelegation& r = redelegation.record();
  json::Value inner = json::Value::Object();
  AddIfNotEmpty(inner, "delegator_address", r.delegator_address());
  AddIfNotEmpty(inner, "validator_src_address", r.validator_src_address());
  AddIfNotEmpty(inner, "validator_dst_address", r.validator_dst_address());
  // Two lists named entries are written: this one inside the redelegation, with its plain entries,
  // and the outer one, which pairs each entry with a balance. Each is null or a list independently
  // of the other.
  json::Value inner_entries = json::Value::Null();
  if (redelegation.EntriesFilled()) {
    inner_entries = json::Value::Array();
    for (const pb::RedelegationEntry& entry : r.entries()) inner_entries.elements.push_back(EntryJSON(entry));
  }
  inner.Add("entries", std::move(inner_entries));

  json::Value outer_entries = json::Value::Null();
  if (entries) {
    outer_entries = json::Value::Array();
    for (const pb::RedelegationEntryResponse& entry : *entries) {
      json::Value element = json::Value::Object();
      element.Add("redelegation_entry", EntryJSON(entry.redelegation_entry())).Add("balance", IntJSON(entry.balance()));
      outer_entries.elements.push_back(std::move(element));
    }
  }
  json::Value out = json::Value::Object();
  out.Add("redelegation", std::move(inner)).Add("entries", std::move(outer_entries));
  return json::WriteCompact(out, json::KeyOrder::kAsGiven);
}

Result<RedelegationResponse> RedelegationResponse::UnmarshalJSON(std::string_view text) {
  std::string delegator, src, dst;
  json::Value inner_entries, outer_entries;
  const json::Record inner_fields{{
      {"delegator_address", &delegator},
      {"validator_src_address", &src},
      {"validator_dst_address", &dst},
      {"entries", &inner_entries},
  }};
  // The two members called entries don't clash, since the inner one belongs to the nested record
  // and is decoded into its own local.
  const json::Record fields{{{"redelegation", &inner_fields}, {"entries", &outer_entries}}};
  VYROP_TRY(json::DecodeWhole(text, &fields));

  RedelegationResponse out;
  // A reference into the result, so the entries added through it below end up in the returned
  // redelegation.
  pb::Redelegation& r = out.redelegation.mutable_record();
  r.set_delegator_address(std::move(delegator));
  r.set_validator_src_address(std::move(src));
  r.set_validator_dst_address(std::move(dst));
  auto inner_list = ListOf(inner_entries, "entries");
  if (!inner_list) return inner_list.error();
  if (*inner_list) {
    // Set before the loop, so that an empty list is also marked and is written as [] again.
    out.redelegation.MarkEntriesFilled();
    for (const json::Value& element : **inner_list) {
      auto entry = EntryFromJSON(element);
      if (!entry) return entry.error();
      *r.add_entries() = std::move(*entry);
    }
  }

  auto outer_list = ListOf(outer_entries, "entries");
  if (!outer_list) return outer_list.error();
  if (*outer_list) {
    // Creates the list even when there are no elements, which keeps [] apart from null.
    out.entries.emplace();
    for (const json::Value& element : **outer_list) {
      json::Value entry_value;
      OptionalText balance;
      const json::Record element_fields{{{"redelegation_entry", &entry_value}, {"balance", &balance.value}}};
      VYROP_TRY(json::DecodeWhole(json::WriteCompact(element, json::KeyOrder::kAsGiven), &element_fields));
      VYROP_TRY(CheckText(balance.value, "balance"));
      pb::RedelegationEntryResponse response;
      // A null entry is read as an empty object, giving an entry with zero numbers and unset time
      // and amounts instead of an error.
      auto entry = EntryFromJSON(entry_value.is_null() ? json::Value::Object() : entry_value);
      if (!entry) return entry.error();
      *response.mutable_redelegation_entry() = std::move(*entry);
      // The balance is converted like the other amounts: no text stays unset, and unreadable text
      // fails the whole response.
      auto wire = IntWire(balance.Get());
      if (!wire) return wire.error();
      response.set_balance(std::move(*wire));
      out.entries->push_back(std::move(response));
    }
  }
  return out;
}

}  // namespace sdk::x::staking::types
