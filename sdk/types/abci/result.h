// sdk/types/abci/result.h — per-message logs, gas figures, results and transaction responses, with
// their text forms and the unpacking of the transaction a response carries.
//
// Records convert from and to their generated messages; a response's logs keep the difference between
// an absent list (nothing on the wire) and a present empty one, which the wire cannot carry.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cosmos/base/abci/v1beta1/abci.pb.h"
#include "platform/bytes.h"
#include "platform/rfc3339.h"
#include "platform/result.h"
#include "sdk/codec/legacy_amino.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/types/abci/events.h"
#include "sdk/types/tx/records/interfaces.h"

namespace sdk::types::abci {

namespace pb = cosmos::base::abci::v1beta1;

using SimulationResponse = pb::SimulationResponse;
using MsgData = pb::MsgData;
using TxMsgData = pb::TxMsgData;
using SearchBlocksResult = pb::SearchBlocksResult;

struct ABCIMessageLog : codec::LegacyAminoMarshaler {
  uint32_t msg_index = 0;
  std::string log;
  StringEvents events;

  ABCIMessageLog() = default;
  ABCIMessageLog(uint32_t index, std::string text, StringEvents list)
      : msg_index(index), log(std::move(text)), events(std::move(list)) {}

  static ABCIMessageLog FromProto(const pb::ABCIMessageLog& record);
  pb::ABCIMessageLog ToProto() const;
  platform::Result<codec::amino::Value> AminoRepr() const override;
};

// A list of message logs that may be absent.
struct ABCIMessageLogs : codec::LegacyAminoMarshaler {
  std::optional<std::vector<ABCIMessageLog>> logs;

  ABCIMessageLogs() = default;
  ABCIMessageLogs(std::vector<ABCIMessageLog> list) : logs(std::move(list)) {}

  // The list in legacy amino JSON by a codec with nothing registered; "" when absent or when encoding fails.
  std::string String() const;
  platform::Result<codec::amino::Value> AminoRepr() const override;
};

struct GasInfo {
  uint64_t gas_wanted = 0;
  uint64_t gas_used = 0;

  pb::GasInfo ToProto() const;
  // The record in YAML.
  std::string String() const;
};

struct Result {
  platform::Bytes data;
  std::string log;
  std::vector<tendermint::abci::Event> events;
  std::vector<codec::types::Any> msg_responses;

  static Result FromProto(const pb::Result& record);
  pb::Result ToProto() const;
  Events GetEvents() const;
  // The record in YAML.
  std::string String() const;
};

struct TxResponse : codec::types::UnpackInterfacesMessage {
  int64_t height = 0;
  std::string txhash;
  std::string codespace;
  uint32_t code = 0;
  std::string data;
  std::string raw_log;
  ABCIMessageLogs logs;
  std::string info;
  int64_t gas_wanted = 0;
  int64_t gas_used = 0;
  std::optional<codec::types::Any> tx;
  std::string timestamp;
  std::vector<tendermint::abci::Event> events;

  // A response without logs on the wire has absent logs.
  static TxResponse FromProto(const pb::TxResponse& record);
  pb::TxResponse ToProto() const;

  // The record in YAML, its transaction resolved through the standard registration; a failure prints
  // its error's text.
  std::string String() const;
  // No hash and absent logs.
  bool Empty() const;
  // Unpacks `tx`, when present, as a transaction that lists its messages.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;
  // The unpacked transaction; null when `tx` is absent, not unpacked yet, or of another kind.
  std::shared_ptr<tx::records::HasMsgs> GetTx() const;
};

struct SearchTxsResult : codec::types::UnpackInterfacesMessage {
  uint64_t total_count = 0;
  uint64_t count = 0;
  uint64_t page_number = 0;
  uint64_t page_total = 0;
  uint64_t limit = 0;
  std::vector<TxResponse> txs;

  // Each response in order; the first error stops.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;
};

// The instant in UTC as "2006-01-02T15:04:05.000000000": always nine fraction digits, no zone, so
// that the texts sort in time order.
std::string FormatTimeString(platform::Instant time);

}  // namespace sdk::types::abci
