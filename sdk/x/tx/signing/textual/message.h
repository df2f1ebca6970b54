// sdk/x/tx/signing/textual/message.h — messages as a header and their set fields, and google.protobuf.Any as
// its type URL and the packed message.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/descriptor.h>

#include "sdk/x/tx/signing/textual/value_renderer.h"

namespace sdk::x::tx::signing::textual {

class SignModeHandler;

// "from_address" gives "From address".
std::string SentenceCase(std::string_view name);

// The header "<Short name> object", then every set field in number order: its first screen titled with the
// sentence-cased field name, all of them one level deeper.
class messageValueRenderer final : public ValueRenderer {
 public:
  messageValueRenderer(const SignModeHandler* tr, const google::protobuf::Descriptor* msgDesc);
  Result<std::vector<Screen>> Format(const CallContext& context, const Value& value) const override;
  Result<Value> Parse(const CallContext& context, std::span<const Screen> screens) const override;

 private:
  Result<std::vector<Screen>> FormatRepeated(const CallContext& context, const google::protobuf::FieldDescriptor* fd,
                                             const ValueRenderer& renderer, const Value& value) const;
  Result<void> ParseRepeated(const CallContext& context, const google::protobuf::FieldDescriptor* fd,
                             const ValueRenderer& renderer, std::span<const Screen> screens,
                             Value::List& list) const;
  std::string Header() const;

  const SignModeHandler* tr_;
  const google::protobuf::Descriptor* msgDesc_;
  std::vector<const google::protobuf::FieldDescriptor*> fds_;  // by field number
};

std::shared_ptr<const ValueRenderer> NewMessageValueRenderer(const SignModeHandler* tr,
                                                             const google::protobuf::Descriptor* msgDesc);

// The type URL, then the packed message's screens without its header.
class anyValueRenderer final : public ValueRenderer {
 public:
  explicit anyValueRenderer(const SignModeHandler* tr) : tr_(tr) {}
  Result<std::vector<Screen>> Format(const CallContext& context, const Value& value) const override;
  Result<Value> Parse(const CallContext& context, std::span<const Screen> screens) const override;

 private:
  const SignModeHandler* tr_;
};

}  // namespace sdk::x::tx::signing::textual
