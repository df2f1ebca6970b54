// consensus/abci/types/types.h — success tests and JSON forms of the application's responses.
#pragma once
#include <string>
#include <string_view>

#include "platform/result.h"
#include "tendermint/abci/types.pb.h"

namespace consensus::abci::types {

using tendermint::abci::EventAttribute;
using tendermint::abci::ExecTxResult;
using tendermint::abci::ResponseCheckTx;
using tendermint::abci::ResponseCommit;
using tendermint::abci::ResponseProcessProposal;
using tendermint::abci::ResponseQuery;
using tendermint::abci::ResponseVerifyVoteExtension;

// Code 0 is success; any other code is a failure.
bool IsOK(const ResponseCheckTx& response);
bool IsOK(const ExecTxResult& response);
bool IsOK(const ResponseQuery& response);
bool IsErr(const ResponseCheckTx& response);
bool IsErr(const ExecTxResult& response);
bool IsErr(const ResponseQuery& response);

// Whether the status is ACCEPT / UNKNOWN.
bool IsAccepted(const ResponseProcessProposal& response);
bool IsAccepted(const ResponseVerifyVoteExtension& response);
bool IsStatusUnknown(const ResponseProcessProposal& response);
bool IsStatusUnknown(const ResponseVerifyVoteExtension& response);

// The protobuf JSON mapping with lowerCamelCase names, enumerations as numbers and every scalar and list
// field written, defaults included. An unset message field (a query's proofOps) is left out.
platform::Result<std::string> MarshalJSON(const ResponseCheckTx& message);
platform::Result<std::string> MarshalJSON(const ExecTxResult& message);
platform::Result<std::string> MarshalJSON(const ResponseQuery& message);
platform::Result<std::string> MarshalJSON(const ResponseCommit& message);
platform::Result<std::string> MarshalJSON(const EventAttribute& message);

// Clears `message` and reads the first JSON value of `json` into it with the same mapping (either field
// name form; an unset message field absent or null). A field the message does not have is refused;
// whatever follows the first value is ignored.
platform::Result<void> UnmarshalJSON(std::string_view json, ResponseCheckTx& message);
platform::Result<void> UnmarshalJSON(std::string_view json, ExecTxResult& message);
platform::Result<void> UnmarshalJSON(std::string_view json, ResponseQuery& message);
platform::Result<void> UnmarshalJSON(std::string_view json, ResponseCommit& message);
platform::Result<void> UnmarshalJSON(std::string_view json, EventAttribute& message);

}  // namespace consensus::abci::types
