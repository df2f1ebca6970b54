// sdk/x/tx/signing/aminojson/builtin.h — the encoders NewEncoder puts into its tables.
#pragma once
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "sdk/x/tx/signing/aminojson/encoder.h"

namespace sdk::x::tx::signing::aminojson {

// Scalars.
Result<void> cosmosIntEncoder(const Encoder& enc, const FieldValue& value, std::string& out);
Result<void> cosmosDecEncoder(const Encoder& enc, const FieldValue& value, std::string& out);
// Field encodings.
Result<void> nullSliceAsEmptyEncoder(const Encoder& enc, const FieldValue& value, std::string& out);
Result<void> cosmosInlineJSON(const Encoder& enc, const FieldValue& value, std::string& out);
// Message encodings.
Result<void> keyFieldEncoder(const Encoder& enc, const google::protobuf::Message& message, std::string& out);
Result<void> moduleAccountEncoder(const Encoder& enc, const google::protobuf::Message& message, std::string& out);
Result<void> thresholdStringEncoder(const Encoder& enc, const google::protobuf::Message& message, std::string& out);
// Types.
Result<void> marshalTimestamp(const Encoder& enc, const google::protobuf::Message& message, std::string& out);
Result<void> marshalDuration(const Encoder& enc, const google::protobuf::Message& message, std::string& out);
Result<void> marshalAny(const Encoder& enc, const google::protobuf::Message& message, std::string& out);
Result<void> marshalDynamic(const Encoder& enc, const google::protobuf::Message& message, std::string& out);

// JSON text rewritten compactly: keys in byte order at every level (the last of equal keys kept),
// every number as the shortest text of the nearest double. Fails with "invalid JSON bytes".
Result<std::string> SortedJSON(platform::ByteView json);

// A oneof name as the wrapper key: "sum" gives "Sum", "validators" gives "Validators".
std::string UpperCamelCase(std::string_view text);

}  // namespace sdk::x::tx::signing::aminojson
