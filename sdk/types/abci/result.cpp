/*
 * Converts message logs, results and transaction responses between the layer's structs and their
 * protobuf records, and turns them into text. FromProto and ToProto copy field by field. The gas,
 * result and response types print as YAML by way of ToProto and YAMLOf, while message logs print
 * as JSON built from their AminoRepr form. A response's packed transaction is handled separately:
 * UnpackInterfaces passes it to an unpacker, and GetTx reads its cached value without unpacking
 * anything itself.
 */
#include "sdk/types/abci/result.h"

#include <fmt/format.h>

#include "sdk/codec/codec.h"
#include "sdk/codec/proto_codec.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/std/std.h"

namespace sdk::types::abci {

namespace amino = codec::amino;
using codec::types::Any;
using platform::Error;

namespace {

// An empty vector gives an empty list here, not the nil list that ABCIMessageLogs uses for absent
// logs.
amino::Value AttributesForm(const std::vector<Attribute>& attributes) {
  std::vector<amino::Value> list;
  list.reserve(attributes.size());
  for (const auto& attribute : attributes) {
    list.push_back(amino::Value::Struct({{"key", amino::Value::String(attribute.key), true},
                                         {"value", amino::Value::String(attribute.value), true}}));
  }
  return amino::Value::List(std::move(list));
}

amino::Value StringEventsForm(const StringEvents& events) {
  std::vector<amino::Value> list;
  list.reserve(events.events.size());
  for (const auto& event : events.events) {
    list.push_back(amino::Value::Struct(
        {{"type", amino::Value::String(event.type), true}, {"attributes", AttributesForm(event.attributes)}}));
  }
  return amino::Value::List(std::move(list));
}

// The YAML of a record through a codec over a fresh registry with the standard registration.
std::string YAMLOf(const google::protobuf::Message& record) {
  // The registry is built and filled anew on each call, so printing a record costs far more than
  // copying it.
  std::shared_ptr<codec::types::InterfaceRegistry> registry = codec::types::NewInterfaceRegistry();
  standard::RegisterInterfaces(*registry);
  const codec::ProtoCodec cdc(registry);
  auto text = codec::MarshalYAML(cdc, record);
  // The return type has no room for an error, so its text is returned in place of the YAML, and
  // callers of String() cannot tell the two apart by type.
  if (!text) return text.error().text();
  return std::move(*text);
}

}  // namespace

ABCIMessageLog ABCIMessageLog::FromProto(const pb::ABCIMessageLog& record) {
  ABCIMessageLog out;
  out.msg_index = record.msg_index();
  out.log = record.log();
  for (const auto& event : record.events()) {
    StringEvent string_event{event.type(), {}};
    for (const auto& attribute : event.attributes()) {
      string_event.attributes.push_back({attribute.key(), attribute.value()});
    }
    out.events.events.push_back(std::move(string_event));
  }
  return out;
}

pb::ABCIMessageLog ABCIMessageLog::ToProto() const {
  pb::ABCIMessageLog out;
  out.set_msg_index(msg_index);
  out.set_log(log);
  for (const auto& event : events.events) {
    // The pointer refers to an element that `out` owns, so it is filled in place and not freed
    // here.
    auto* string_event = out.add_events();
    string_event->set_type(event.type);
    for (const auto& attribute : event.attributes) {
      auto* added = string_event->add_attributes();
      added->set_key(attribute.key);
      added->set_value(attribute.value);
    }
  }
  return out;
}

platform::Result<amino::Value> ABCIMessageLog::AminoRepr() const {
  return amino::Value::Struct({{"msg_index", amino::Value::Uint(msg_index, 32)},
                               {"log", amino::Value::String(log), true},
                               {"events", StringEventsForm(events)}});
}

platform::Result<amino::Value> ABCIMessageLogs::AminoRepr() const {
  // Absent logs and a present but empty list are different values: the first gives the nil list,
  // the second a list of no items.
  if (!logs) return amino::Value::NilList();
  std::vector<amino::Value> list;
  list.reserve(logs->size());
  for (const auto& log : *logs) {
    auto form = log.AminoRepr();
    // One log that fails ends the whole conversion, and the forms gathered so far are dropped.
    if (!form) return form.error();
    list.push_back(std::move(*form));
  }
  return amino::Value::List(std::move(list));
}

std::string ABCIMessageLogs::String() const {
  // Absent logs return before any encoding, while a present but empty list still goes through the
  // codec. As a failed encoding also gives "", an empty text does not say which of the two
  // happened.
  if (!logs) return "";
  const codec::LegacyAmino cdc;
  auto json = cdc.MarshalJSON(*this);
  if (!json) return "";
  return platform::ToString(*json);
}

pb::GasInfo GasInfo::ToProto() const {
  pb::GasInfo out;
  out.set_gas_wanted(gas_wanted);
  out.set_gas_used(gas_used);
  return out;
}

std::string GasInfo::String() const { return YAMLOf(ToProto()); }

Result Result::FromProto(const pb::Result& record) {
  Result out;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // The record marks this field as deprecated, so the compiler warning is switched off around this
  // one line. The field is still copied in both directions.
  out.data = platform::ToBytes(record.data());
#pragma GCC diagnostic pop
  out.log = record.log();
  out.events.assign(record.events().begin(), record.events().end());
  for (const auto& any : record.msg_responses()) out.msg_responses.push_back(Any::FromProto(any));
  return out;
}

pb::Result Result::ToProto() const {
  pb::Result out;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  out.set_data(platform::ToString(data));
#pragma GCC diagnostic pop
  out.set_log(log);
  for (const auto& event : events) *out.add_events() = event;
  for (const auto& any : msg_responses) *out.add_msg_responses() = any.ToProto();
  return out;
}

// Wraps copies of the stored consensus events, so changes to the returned list do not reach this
// result.
Events Result::GetEvents() const {
  Events out;
  out.events.reserve(events.size());
  for (const auto& event : events) out.events.push_back(Event::FromABCI(event));
  return out;
}

std::string Result::String() const { return YAMLOf(ToProto()); }

TxResponse TxResponse::FromProto(const pb::TxResponse& record) {
  TxResponse out;
  out.height = record.height();
  out.txhash = record.txhash();
  out.codespace = record.codespace();
  out.code = record.code();
  out.data = record.data();
  out.raw_log = record.raw_log();
  // A repeated protobuf field cannot tell absent from empty, so zero logs are read as absent. A
  // present but empty list therefore comes back as absent after ToProto and FromProto.
  if (record.logs_size() > 0) {
    out.logs.logs.emplace();
    for (const auto& log : record.logs()) out.logs.logs->push_back(ABCIMessageLog::FromProto(log));
  }
  out.info = record.info();
  out.gas_wanted = record.gas_wanted();
  out.gas_used = record.gas_used();
  if (record.has_tx()) out.tx = Any::FromProto(record.tx());
  out.timestamp = record.timestamp();
  out.events.assign(record.events().begin(), record.events().end());
  return out;
}

pb::TxResponse TxResponse::ToProto() const {
  pb::TxResponse out;
  out.set_height(height);
  out.set_txhash(txhash);
  out.set_codespace(codespace);
  out.set_code(code);
  out.set_data(data);
  out.set_raw_log(raw_log);
  if (logs.logs) {
    for (const auto& log : *logs.logs) *out.add_logs() = log.ToProto();
  }
  out.set_info(info);
  out.set_gas_wanted(gas_wanted);
  out.set_gas_used(gas_used);
  // mutable_tx creates the field when it is touched, so it is called only when there is a
  // transaction; otherwise has_tx() would be true for the reader of the record.
  if (tx) *out.mutable_tx() = tx->ToProto();
  out.set_timestamp(timestamp);
  for (const auto& event : events) *out.add_events() = event;
  return out;
}

std::string TxResponse::String() const { return YAMLOf(ToProto()); }

// Looks at the hash and the logs alone: a response with just a height and a code counts as empty,
// while one with a present but empty log list does not.
bool TxResponse::Empty() const { return txhash.empty() && !logs.logs.has_value(); }

platform::Result<void> TxResponse::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  // A response without a transaction has nothing to unpack and counts as success.
  if (!tx) return platform::Ok();
  // The unpacker needs a typed destination, but the pointer is dropped on return; GetTx goes by
  // the value cached in `tx`.
  std::shared_ptr<tx::records::HasMsgs> value;
  return unpacker.Unpack<tx::records::HasMsgs>(&*tx, &value);
}

std::shared_ptr<tx::records::HasMsgs> TxResponse::GetTx() const {
  if (!tx) return nullptr;
  // Gives null both when nothing is cached and when the cached value is not a HasMsgs. The
  // returned pointer shares ownership, so the transaction can outlive this response.
  return std::dynamic_pointer_cast<tx::records::HasMsgs>(tx->cached_value());
}

platform::Result<void> SearchTxsResult::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  // Taken by reference, so that unpacking works on the stored responses and not on copies.
  for (auto& response : txs) VYROP_TRY(response.UnpackInterfaces(unpacker));
  return platform::Ok();
}

std::string FormatTimeString(platform::Instant time) {
  // The RFC 3339 text at whole seconds ends in "Z"; the fraction replaces it.
  std::string text = platform::FormatRFC3339(time.seconds, 0);
  text.pop_back();
  // The fraction is padded to nine digits, so 5000000 nanoseconds after 03:04:05 end the text in
  // "03:04:05.005000000", with no zone letter after it.
  return fmt::format("{}.{:09d}", text, time.nanos);
}

}  // namespace sdk::types::abci
