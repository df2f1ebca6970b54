#include "consensus/abci/types/types.h"

#include "platform/proto_json.h"

namespace consensus::abci::types {
namespace {

constexpr platform::protojson::PrintOptions kJsonForm{
    .orig_names = false,
    .emit_defaults = true,
    .enums_as_ints = true,
};

platform::Result<std::string> Marshal(const google::protobuf::Message& message) {
  return platform::protojson::Marshal(message, nullptr, kJsonForm);
}

}  // namespace

bool IsOK(const ResponseCheckTx& response) { return response.code() == 0; }
bool IsOK(const ExecTxResult& response) { return response.code() == 0; }
bool IsOK(const ResponseQuery& response) { return response.code() == 0; }
bool IsErr(const ResponseCheckTx& response) { return !IsOK(response); }
bool IsErr(const ExecTxResult& response) { return !IsOK(response); }
bool IsErr(const ResponseQuery& response) { return !IsOK(response); }

bool IsAccepted(const ResponseProcessProposal& response) {
  return response.status() == ResponseProcessProposal::ACCEPT;
}
bool IsAccepted(const ResponseVerifyVoteExtension& response) {
  return response.status() == ResponseVerifyVoteExtension::ACCEPT;
}
bool IsStatusUnknown(const ResponseProcessProposal& response) {
  return response.status() == ResponseProcessProposal::UNKNOWN;
}
bool IsStatusUnknown(const ResponseVerifyVoteExtension& response) {
  return response.status() == ResponseVerifyVoteExtension::UNKNOWN;
}

platform::Result<std::string> MarshalJSON(const ResponseCheckTx& message) { return Marshal(message); }
platform::Result<std::string> MarshalJSON(const ExecTxResult& message) { return Marshal(message); }
platform::Result<std::string> MarshalJSON(const ResponseQuery& message) { return Marshal(message); }
platform::Result<std::string> MarshalJSON(const ResponseCommit& message) { return Marshal(message); }
platform::Result<std::string> MarshalJSON(const EventAttribute& message) { return Marshal(message); }

platform::Result<void> UnmarshalJSON(std::string_view json, ResponseCheckTx& message) {
  return platform::protojson::Unmarshal(json, message);
}
platform::Result<void> UnmarshalJSON(std::string_view json, ExecTxResult& message) {
  return platform::protojson::Unmarshal(json, message);
}
platform::Result<void> UnmarshalJSON(std::string_view json, ResponseQuery& message) {
  return platform::protojson::Unmarshal(json, message);
}
platform::Result<void> UnmarshalJSON(std::string_view json, ResponseCommit& message) {
  return platform::protojson::Unmarshal(json, message);
}
platform::Result<void> UnmarshalJSON(std::string_view json, EventAttribute& message) {
  return platform::protojson::Unmarshal(json, message);
}

}  // namespace consensus::abci::types
