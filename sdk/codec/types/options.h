// sdk/codec/types/options.h — the custom protobuf options the codecs read from descriptors.
//
// The options themselves are declared in proto/cosmos/msg/v1/msg.proto, proto/amino/amino.proto,
// proto/cosmos_proto/cosmos.proto and proto/gogoproto/gogo.proto; these helpers read them so that no
// caller touches extension identifiers directly.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/descriptor.h>

namespace sdk::codec::types {

// The custom types of integer and 18-place decimal text fields, exactly as the schemas spell them in
// `(gogoproto.customtype)`. Unset is the empty text; a non-nullable one is written as "0".
inline constexpr std::string_view kIntCustomType = "cosmossdk.io/math.Int";
inline constexpr std::string_view kDecCustomType = "cosmossdk.io/math.LegacyDec";

// The `(cosmos_proto.scalar)` values the system gives meaning to.
inline constexpr std::string_view kScalarAddress = "cosmos.AddressString";
inline constexpr std::string_view kScalarValidatorAddress = "cosmos.ValidatorAddressString";
inline constexpr std::string_view kScalarInt = "cosmos.Int";
inline constexpr std::string_view kScalarDec = "cosmos.Dec";

// `(cosmos.msg.v1.signer)`: the signer field names of a message type, in order; empty when absent.
std::vector<std::string> SignerFields(const google::protobuf::Descriptor& message);

// `(cosmos.msg.v1.service)` is present and true.
bool IsMsgService(const google::protobuf::ServiceDescriptor& service);

// `(gogoproto.nullable) = false`: the field is always present and always written.
bool IsNonNullable(const google::protobuf::FieldDescriptor& field);

// `(gogoproto.customtype)`, or "" when the field has none.
std::string CustomType(const google::protobuf::FieldDescriptor& field);

// The field holds an integer or 18-place decimal as text (string or bytes with one of the two custom types).
bool IsNumericCustomType(const google::protobuf::FieldDescriptor& field);

// `(cosmos_proto.scalar)`, or "" when the field has none.
std::string Scalar(const google::protobuf::FieldDescriptor& field);

// Stops the program when the generated code or its option extensions did not make it into the binary:
// every compiled schema file must be in the generated pool, no descriptor may carry one of the custom
// options as an unknown field, and the send message's signer option must read back when it is compiled.
void CheckGeneratedOptions();

}  // namespace sdk::codec::types
