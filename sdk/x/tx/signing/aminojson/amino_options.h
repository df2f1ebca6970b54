// sdk/x/tx/signing/aminojson/amino_options.h — the amino options of descriptors, read in one place.
#pragma once
#include <string>

#include <google/protobuf/descriptor.h>

namespace sdk::x::tx::signing::aminojson {

// `(amino.name)`, or "" when the message has none.
std::string AminoName(const google::protobuf::Descriptor& message);
// `(amino.message_encoding)`, or "".
std::string MessageEncoding(const google::protobuf::Descriptor& message);
// `(amino.encoding)`, or "".
std::string FieldEncoding(const google::protobuf::FieldDescriptor& field);
// `(amino.field_name)`, or "".
std::string FieldName(const google::protobuf::FieldDescriptor& field);
// `(amino.dont_omitempty)`.
bool DontOmitEmpty(const google::protobuf::FieldDescriptor& field);
// `(amino.oneof_name)`, or "".
std::string OneofName(const google::protobuf::FieldDescriptor& field);
// `(cosmos_proto.scalar)` is present.
bool HasScalar(const google::protobuf::FieldDescriptor& field);

}  // namespace sdk::x::tx::signing::aminojson
