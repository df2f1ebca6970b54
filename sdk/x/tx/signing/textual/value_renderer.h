// sdk/x/tx/signing/textual/value_renderer.h — the interfaces of the value renderers.
#pragma once
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <google/protobuf/descriptor.h>

#include "platform/result.h"
#include "sdk/x/tx/signing/signmode/sign_mode_handler.h"
#include "sdk/x/tx/signing/textual/screen.h"
#include "sdk/x/tx/signing/textual/value.h"

namespace sdk::x::tx::signing::textual {

using signmode::CallContext;

// Turns one protobuf value into screens and reads such screens back.
class ValueRenderer {
 public:
  virtual ~ValueRenderer() = default;
  virtual Result<std::vector<Screen>> Format(const CallContext& context, const Value& value) const = 0;
  virtual Result<Value> Parse(const CallContext& context, std::span<const Screen> screens) const = 0;
};

// A value renderer that also renders a whole repeated field itself.
class RepeatedValueRenderer : public ValueRenderer {
 public:
  // `list` holds a Value::List.
  virtual Result<std::vector<Screen>> FormatRepeated(const CallContext& context, const Value& list) const = 0;
  // Appends what `screens` hold to `list`.
  virtual Result<void> ParseRepeated(const CallContext& context, std::span<const Screen> screens,
                                     Value::List& list) const = 0;
};

// The renderer for one field.
using ValueRendererCreator =
    std::function<std::shared_ptr<const ValueRenderer>(const google::protobuf::FieldDescriptor* field)>;

}  // namespace sdk::x::tx::signing::textual
