/*
 * Holds one process-wide table of compiled queries, one per consensus event type.
 * CompileEventQueries fills it at start-up, and readers share that same object through the const
 * reference from EventQueries.
 */
#include "consensus/types/events.h"

#include <fmt/format.h>

namespace consensus::types {
namespace {

// A function-local static is built on first use, so no other static's initialisation order
// matters.
EventQueryTable& Table() {
  static EventQueryTable table;
  return table;
}

}  // namespace

libs::pubsub::query::Query QueryForEvent(std::string_view event_type) {
  return libs::pubsub::query::MustCompile(fmt::format("{}='{}'", kEventTypeKey, event_type));
}

const EventQueryTable& EventQueries() { return Table(); }

// The assignments take no lock, so this must finish before other threads read the table. A new
// event type needs a table field and a line here.
void CompileEventQueries() {
  auto& table = Table();
  table.CompleteProposal = QueryForEvent(kEventCompleteProposal);
  table.Lock = QueryForEvent(kEventLock);
  table.NewBlock = QueryForEvent(kEventNewBlock);
  table.NewBlockHeader = QueryForEvent(kEventNewBlockHeader);
  table.NewBlockEvents = QueryForEvent(kEventNewBlockEvents);
  table.NewEvidence = QueryForEvent(kEventNewEvidence);
  table.NewRound = QueryForEvent(kEventNewRound);
  table.NewRoundStep = QueryForEvent(kEventNewRoundStep);
  table.Polka = QueryForEvent(kEventPolka);
  table.Relock = QueryForEvent(kEventRelock);
  table.TimeoutPropose = QueryForEvent(kEventTimeoutPropose);
  table.TimeoutWait = QueryForEvent(kEventTimeoutWait);
  table.Tx = QueryForEvent(kEventTx);
  table.Unlock = QueryForEvent(kEventUnlock);
  table.ValidatorSetUpdates = QueryForEvent(kEventValidatorSetUpdates);
  table.ValidBlock = QueryForEvent(kEventValidBlock);
  table.Vote = QueryForEvent(kEventVote);
}

}  // namespace consensus::types
