/*
 * Reads the amino and cosmos_proto extensions from descriptor options. GetExtension gives the
 * extension's default when an option was not set, so a missing string option and one set to ""
 * look the same, and the encoder tests for empty text. HasScalar alone tests presence, leaving the
 * scalar's value to be read elsewhere.
 */
#include "sdk/x/tx/signing/aminojson/amino_options.h"

#include "amino/amino.pb.h"
#include "cosmos_proto/cosmos.pb.h"

namespace sdk::x::tx::signing::aminojson {

std::string AminoName(const google::protobuf::Descriptor& message) {
  return message.options().GetExtension(amino::name);
}

std::string MessageEncoding(const google::protobuf::Descriptor& message) {
  return message.options().GetExtension(amino::message_encoding);
}

std::string FieldEncoding(const google::protobuf::FieldDescriptor& field) {
  return field.options().GetExtension(amino::encoding);
}

std::string FieldName(const google::protobuf::FieldDescriptor& field) {
  return field.options().GetExtension(amino::field_name);
}

bool DontOmitEmpty(const google::protobuf::FieldDescriptor& field) {
  return field.options().GetExtension(amino::dont_omitempty);
}

std::string OneofName(const google::protobuf::FieldDescriptor& field) {
  return field.options().GetExtension(amino::oneof_name);
}

bool HasScalar(const google::protobuf::FieldDescriptor& field) {
  return field.options().HasExtension(cosmos_proto::scalar);
}

}  // namespace sdk::x::tx::signing::aminojson
