// platform/proto_json.h — the protobuf JSON mapping, with Any types found through the caller.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "platform/result.h"

namespace platform::protojson {

// The message type named by an Any's type URL. Absent: the compiled message type whose full name follows
// the URL's last "/".
using AnyResolver = std::function<Result<const google::protobuf::Descriptor*>(std::string_view type_url)>;

struct PrintOptions {
  bool orig_names = true;      // field names as declared ("from_address"), not lowerCamelCase
  bool emit_defaults = true;   // fields at their default value are written too
  bool enums_as_ints = false;  // enumerations by number instead of by name
};

// The compact JSON of `message`; an Any is an object with "@type" and the packed message's fields.
Result<std::string> Marshal(const google::protobuf::Message& message, const AnyResolver& resolver = nullptr,
                            const PrintOptions& options = {});

// Clears `message` and decodes the first JSON value of `json` into it (what follows that value is not
// examined). Fields the message does not declare are refused.
Result<void> Unmarshal(std::string_view json, google::protobuf::Message& message, const AnyResolver& resolver = nullptr);

}  // namespace platform::protojson
