// sdk/x/gov/types/gov_fixture_test.h — what the governance tests share: text proposals packed as the
// wire carries them, and a registry that knows the text proposal as a Content.
#pragma once
#include <memory>
#include <string>

#include <google/protobuf/any.pb.h>

#include "platform/bytes.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/x/gov/types/text_proposal.h"

namespace sdk::x::gov::types::testing {

inline ::cosmos::gov::v1beta1::TextProposal TextRecord(std::string title, std::string description) {
  ::cosmos::gov::v1beta1::TextProposal record;
  record.set_title(std::move(title));
  record.set_description(std::move(description));
  return record;
}

// A text proposal packed as decoded: no typed value.
inline google::protobuf::Any PackedText(std::string title, std::string description = "d") {
  google::protobuf::Any any;
  any.set_type_url("/cosmos.gov.v1beta1.TextProposal");
  any.set_value(platform::ToString(*codec::types::Marshal(TextRecord(std::move(title), std::move(description)))));
  return any;
}

inline std::unique_ptr<codec::types::InterfaceRegistry> GovRegistry() {
  auto registry = codec::types::InterfaceRegistry::New();
  registry->RegisterInterface<Content, TextProposal>(Content::kInterfaceName);
  return registry;
}

}  // namespace sdk::x::gov::types::testing
