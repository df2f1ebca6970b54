// sdk/x/tx/signing/textual/coerce.h — reading a message value as a concrete message type.
#pragma once
#include <google/protobuf/message.h>

#include "platform/result.h"

namespace sdk::x::tx::signing::textual {

// Replaces `wanted` with the contents of `actual`: a plain copy when both are of the same class, else field by
// field by name (so a dynamic message reads into its generated class and back). Different full names give
// "cannot coerce message: want \"%s\", got \"%s\"" (the wanted full name, then the actual one).
platform::Result<void> coerceToMessage(const google::protobuf::Message& actual, google::protobuf::Message& wanted);

}  // namespace sdk::x::tx::signing::textual
