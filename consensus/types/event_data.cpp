/*
 * Writes application events as JSON and ties the consensus event records to the names that wrap
 * them. Events are protobuf messages, so the marshaler copies each into private form structs whose
 * JsonFields drive the generic Marshal. The name registration must run before these records are
 * marshalled.
 */
#include "consensus/types/event_data.h"

namespace consensus::libs::json {
namespace {

struct AttributeForm {
  std::string key;
  std::string value;
  bool index = false;

  // The tuple's order is the order of the keys in the output.
  static auto JsonFields() {
    return std::tuple{Field("key", &AttributeForm::key), Field("value", &AttributeForm::value),
                      Field("index", &AttributeForm::index)};
  }
};

struct EventForm {
  std::string type;
  std::vector<AttributeForm> attributes;

  static auto JsonFields() {
    return std::tuple{Field("type", &EventForm::type), Field("attributes", &EventForm::attributes)};
  }
};

}  // namespace

platform::Result<std::string> Marshaler<tendermint::abci::Event>::MarshalJSON(const tendermint::abci::Event& event) {
  // An event without attributes keeps an empty list here, written as [] rather than null.
  EventForm form{event.type(), {}};
  form.attributes.reserve(static_cast<size_t>(event.attributes_size()));
  for (const auto& attribute : event.attributes()) {
    form.attributes.push_back({attribute.key(), attribute.value(), attribute.index()});
  }
  return Marshal(form);
}

}  // namespace consensus::libs::json

namespace consensus::types {

// Must run only once: registering a type or a name that is already taken stops the program. The
// JSON name can differ from the type's, as ProposalString does for EventDataString.
void RegisterEventDataJsonNames() {
  libs::json::RegisterType<EventDataNewBlock>("tendermint/event/NewBlock");
  libs::json::RegisterType<EventDataNewBlockHeader>("tendermint/event/NewBlockHeader");
  libs::json::RegisterType<EventDataNewBlockEvents>("tendermint/event/NewBlockEvents");
  libs::json::RegisterType<EventDataNewEvidence>("tendermint/event/NewEvidence");
  libs::json::RegisterType<EventDataTx>("tendermint/event/Tx");
  libs::json::RegisterType<EventDataRoundState>("tendermint/event/RoundState");
  libs::json::RegisterType<EventDataNewRound>("tendermint/event/NewRound");
  libs::json::RegisterType<EventDataCompleteProposal>("tendermint/event/CompleteProposal");
  libs::json::RegisterType<EventDataVote>("tendermint/event/Vote");
  libs::json::RegisterType<EventDataValidatorSetUpdates>("tendermint/event/ValidatorSetUpdates");
  libs::json::RegisterType<EventDataString>("tendermint/event/ProposalString");
}

}  // namespace consensus::types
