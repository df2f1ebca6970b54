// consensus/types/events.h — the consensus event type names and one compiled query per name.
#pragma once
#include <string_view>

#include "consensus/libs/pubsub/query/query.h"

namespace consensus::types {

// The attribute every consensus event carries with its type name.
inline constexpr std::string_view kEventTypeKey = "tm.event";

inline constexpr std::string_view kEventCompleteProposal = "CompleteProposal";
inline constexpr std::string_view kEventLock = "Lock";
inline constexpr std::string_view kEventNewBlock = "NewBlock";
inline constexpr std::string_view kEventNewBlockHeader = "NewBlockHeader";
inline constexpr std::string_view kEventNewBlockEvents = "NewBlockEvents";
inline constexpr std::string_view kEventNewEvidence = "NewEvidence";
inline constexpr std::string_view kEventNewRound = "NewRound";
inline constexpr std::string_view kEventNewRoundStep = "NewRoundStep";
inline constexpr std::string_view kEventPolka = "Polka";
inline constexpr std::string_view kEventRelock = "Relock";
inline constexpr std::string_view kEventTimeoutPropose = "TimeoutPropose";
inline constexpr std::string_view kEventTimeoutWait = "TimeoutWait";
inline constexpr std::string_view kEventTx = "Tx";
inline constexpr std::string_view kEventUnlock = "Unlock";
inline constexpr std::string_view kEventValidatorSetUpdates = "ValidatorSetUpdates";
inline constexpr std::string_view kEventValidBlock = "ValidBlock";
inline constexpr std::string_view kEventVote = "Vote";

// The query "tm.event='<name>'"; a name that does not compile stops the program.
libs::pubsub::query::Query QueryForEvent(std::string_view event_type);

// One query per event type name, in the order they are built.
struct EventQueryTable {
  libs::pubsub::query::Query CompleteProposal;
  libs::pubsub::query::Query Lock;
  libs::pubsub::query::Query NewBlock;
  libs::pubsub::query::Query NewBlockHeader;
  libs::pubsub::query::Query NewBlockEvents;
  libs::pubsub::query::Query NewEvidence;
  libs::pubsub::query::Query NewRound;
  libs::pubsub::query::Query NewRoundStep;
  libs::pubsub::query::Query Polka;
  libs::pubsub::query::Query Relock;
  libs::pubsub::query::Query TimeoutPropose;
  libs::pubsub::query::Query TimeoutWait;
  libs::pubsub::query::Query Tx;
  libs::pubsub::query::Query Unlock;
  libs::pubsub::query::Query ValidatorSetUpdates;
  libs::pubsub::query::Query ValidBlock;
  libs::pubsub::query::Query Vote;
};

// The compiled queries; before start-up every entry is the absent query.
const EventQueryTable& EventQueries();

// Builds the seventeen queries; part of start-up, after the query language's own start-up.
void CompileEventQueries();

}  // namespace consensus::types
