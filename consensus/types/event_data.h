// consensus/types/event_data.h — the payloads consensus events carry, written in the amino-style JSON
// form under the names start-up registers.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "consensus/crypto/crypto.h"
#include "consensus/libs/json/json.h"
#include "consensus/types/block.h"
#include "consensus/types/block_id.h"
#include "consensus/types/data.h"
#include "consensus/types/header.h"
#include "consensus/types/validator.h"
#include "consensus/types/vote.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "tendermint/abci/types.pb.h"

namespace consensus::libs::json {

// An application event with its snake-case field names, every field written.
template <>
struct Marshaler<tendermint::abci::Event> {
  // Used wherever a record holds events, such as EventDataNewBlockEvents; a failure to marshal
  // comes back in the result.
  static platform::Result<std::string> MarshalJSON(const tendermint::abci::Event& event);
};

}  // namespace consensus::libs::json

namespace consensus::types {

// The application's answer to a finalized block; event data carries none of its fields.
struct ResultFinalizeBlock {
  // The empty tuple makes the record print as {} while its key stays in the parent.
  static auto JsonFields() { return std::tuple{}; }
};

struct EventDataNewBlock {
  // Names the type in registration errors, as in "the type types.EventDataNewBlock is already
  // registered". The name in the JSON is a separate string given at registration.
  static constexpr std::string_view kTypeName = "types.EventDataNewBlock";
  // Shared and read-only, so the event can hold a block without copying it; an empty pointer is
  // written as null.
  std::shared_ptr<const Block> block;
  BlockID block_id;
  ResultFinalizeBlock result_finalize_block;

  static auto JsonFields() {
    using E = EventDataNewBlock;
    return std::tuple{libs::json::Field("block", &E::block), libs::json::Field("block_id", &E::block_id),
                      libs::json::Field("result_finalize_block", &E::result_finalize_block)};
  }
};

struct EventDataNewBlockHeader {
  static constexpr std::string_view kTypeName = "types.EventDataNewBlockHeader";
  Header header;

  static auto JsonFields() { return std::tuple{libs::json::Field("header", &EventDataNewBlockHeader::header)}; }
};

struct EventDataNewBlockEvents {
  static constexpr std::string_view kTypeName = "types.EventDataNewBlockEvents";
  // Written as a quoted decimal, "9" for 9, as 64-bit integers are in this JSON form; 32-bit ones
  // stay bare numbers.
  int64_t height = 0;
  std::vector<tendermint::abci::Event> events;
  // Independent of the length of events; nothing here derives one from the other.
  int64_t num_txs = 0;

  static auto JsonFields() {
    using E = EventDataNewBlockEvents;
    return std::tuple{libs::json::Field("height", &E::height), libs::json::Field("events", &E::events),
                      libs::json::Field("num_txs", &E::num_txs)};
  }
};

struct EventDataNewEvidence {
  static constexpr std::string_view kTypeName = "types.EventDataNewEvidence";
  int64_t height = 0;
  // Held through the base class but written inside the wrapper of its concrete kind, such as
  // tendermint/DuplicateVoteEvidence. An empty pointer is written as null.
  std::shared_ptr<const Evidence> evidence;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("height", &EventDataNewEvidence::height),
                      libs::json::Field("evidence", &EventDataNewEvidence::evidence)};
  }
};

// The application's result of executing one transaction, with the fields of its protobuf message.
struct ExecTxResult {
  // In ABCI zero means success, and any other code has its meaning only within codespace.
  uint32_t code = 0;
  platform::Bytes data;
  std::string log;
  std::string info;
  int64_t gas_wanted = 0;
  int64_t gas_used = 0;
  std::vector<tendermint::abci::Event> events;
  std::string codespace;

  static auto JsonFields() {
    using R = ExecTxResult;
    // Defaults are written too: an empty result still shows code 0, gas_used "0" and events [], so
    // a reader finds every key.
    return std::tuple{libs::json::Field("code", &R::code),
                      libs::json::Field("data", &R::data),
                      libs::json::Field("log", &R::log),
                      libs::json::Field("info", &R::info),
                      libs::json::Field("gas_wanted", &R::gas_wanted),
                      libs::json::Field("gas_used", &R::gas_used),
                      libs::json::Field("events", &R::events),
                      libs::json::Field("codespace", &R::codespace)};
  }
};

// One transaction's result in a block.
struct TxResult {
  int64_t height = 0;
  uint32_t index = 0;
  // Raw bytes, written as base64: the two bytes of "tx" become "dHg=".
  platform::Bytes tx;
  ExecTxResult result;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("height", &TxResult::height), libs::json::Field("index", &TxResult::index),
                      libs::json::Field("tx", &TxResult::tx), libs::json::Field("result", &TxResult::result)};
  }
};

struct EventDataTx {
  static constexpr std::string_view kTypeName = "types.EventDataTx";
  TxResult tx_result;

  // The result is a nested record under its type's name.
  static auto JsonFields() { return std::tuple{libs::json::Field("TxResult", &EventDataTx::tx_result)}; }
};

// Height, round and step also open EventDataNewRound and EventDataCompleteProposal in this order.
// Callers may fill these records by position, so reordering members changes what such an
// initialiser means.
struct EventDataRoundState {
  static constexpr std::string_view kTypeName = "types.EventDataRoundState";
  int64_t height = 0;
  // Signed, so it can carry -1, which is written as a bare -1.
  int32_t round = 0;
  std::string step;

  static auto JsonFields() {
    using E = EventDataRoundState;
    return std::tuple{libs::json::Field("height", &E::height), libs::json::Field("round", &E::round),
                      libs::json::Field("step", &E::step)};
  }
};

struct ValidatorInfo {
  // Written as upper-case hex, unlike plain byte fields, which become base64.
  crypto::Address address;
  int32_t index = 0;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("address", &ValidatorInfo::address),
                      libs::json::Field("index", &ValidatorInfo::index)};
  }
};

struct EventDataNewRound {
  static constexpr std::string_view kTypeName = "types.EventDataNewRound";
  int64_t height = 0;
  int32_t round = 0;
  std::string step;
  ValidatorInfo proposer;

  static auto JsonFields() {
    using E = EventDataNewRound;
    return std::tuple{libs::json::Field("height", &E::height), libs::json::Field("round", &E::round),
                      libs::json::Field("step", &E::step), libs::json::Field("proposer", &E::proposer)};
  }
};

struct EventDataCompleteProposal {
  static constexpr std::string_view kTypeName = "types.EventDataCompleteProposal";
  int64_t height = 0;
  int32_t round = 0;
  std::string step;
  // A default ID is still written in full, with empty hashes and a part total of 0.
  BlockID block_id;

  static auto JsonFields() {
    using E = EventDataCompleteProposal;
    return std::tuple{libs::json::Field("height", &E::height), libs::json::Field("round", &E::round),
                      libs::json::Field("step", &E::step), libs::json::Field("block_id", &E::block_id)};
  }
};

struct EventDataVote {
  static constexpr std::string_view kTypeName = "types.EventDataVote";
  // An absent vote is written as null. Its key is the capitalised Vote, just as EventDataTx uses
  // TxResult.
  std::optional<Vote> vote;

  static auto JsonFields() { return std::tuple{libs::json::Field("Vote", &EventDataVote::vote)}; }
};

struct EventDataValidatorSetUpdates {
  static constexpr std::string_view kTypeName = "types.EventDataValidatorSetUpdates";
  // Holds the validators by value; an empty list is written as [], not null.
  std::vector<Validator> validator_updates;

  static auto JsonFields() {
    return std::tuple{libs::json::Field("validator_updates", &EventDataValidatorSetUpdates::validator_updates)};
  }
};

// A bare text.
struct EventDataString {
  static constexpr std::string_view kTypeName = "types.EventDataString";
  std::string value;

  // Takes the place of JsonFields, so the wrapper's value is the text itself and not an object
  // with a field.
  const std::string& JsonValue() const { return value; }
};

// Registers the records above in this order; part of start-up.
void RegisterEventDataJsonNames();

}  // namespace consensus::types
