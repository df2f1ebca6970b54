// sdk/codec/types/marshal.h — the one deterministic protobuf encoding and the one decoding.
//
// Non-nullable fields (`(gogoproto.nullable) = false`) are always written: before encoding, the
// normaliser forces such sub-messages (timestamps and durations included) present and writes "0" into
// such integer and decimal text fields that are unset (see options.h). Everything that is signed,
// hashed or compared is encoded by Marshal.
#pragma once
#include <string_view>

#include <google/protobuf/message.h>

#include "platform/bytes.h"
#include "platform/result.h"

namespace sdk::codec::types {

// Forces every non-nullable field of `message` and of the messages it holds into its written form.
void Normalize(google::protobuf::Message& message);

// True when Normalize would change nothing.
bool IsNormalized(const google::protobuf::Message& message);

// The deterministic encoding of the normalised message; `message` itself is left as it is.
platform::Result<platform::Bytes> Marshal(const google::protobuf::Message& message);

// Decodes `bytes` into `message` (cleared first), discards unknown fields, then checks every non-empty
// text field whose custom type has a registered check (the integer and decimal types).
platform::Result<void> Unmarshal(platform::ByteView bytes, google::protobuf::Message& message);

// The custom-type checks of Unmarshal on an already decoded message (for the JSON decoder): every
// non-empty text field of `message` and of the messages it holds whose custom type has a check.
platform::Result<void> CheckCustomTypes(const google::protobuf::Message& message);

// A check of a custom type's text form: success, or the error a decoder reports.
using CustomTypeCheck = platform::Result<void> (*)(std::string_view text);

// Registers the check Unmarshal runs on fields of `custom_type`. Start-up only; a second check for the
// same custom type stops the program.
void RegisterCustomTypeCheck(std::string_view custom_type, CustomTypeCheck check);

// Registers the checks of the integer and decimal custom types (kIntCustomType, kDecCustomType in
// options.h): a non-empty text must read as the wire form of a 256-bit integer or of an 18-place decimal,
// else the decode fails with the reader's text ("integer out of range; got: %d, max: %d",
// "invalid integer: %s", "decimal out of range", "invalid decimal string: %s"). Start-up only.
void RegisterNumericChecks();

}  // namespace sdk::codec::types
