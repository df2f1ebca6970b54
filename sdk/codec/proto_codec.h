// sdk/codec/proto_codec.h — the transaction layer's codec over one interface registry.
#pragma once
#include <any>
#include <memory>
#include <string>

#include "sdk/codec/codec.h"

namespace sdk::codec {

class ProtoCodec;

// The gRPC adapter named "cosmos-sdk-grpc-codec". Values are message pointers or ProtoMessage
// pointers held in a std::any; anything else fails with "codec: unknown proto type: cannot marshal
// type %T" (or unmarshal).
class grpcProtoCodec {
 public:
  explicit grpcProtoCodec(const ProtoCodec& cdc) : cdc_(cdc) {}
  Result<Bytes> Marshal(const std::any& value) const;
  std::string Name() const { return "cosmos-sdk-grpc-codec"; }
  Result<void> Unmarshal(ByteView bytes, const std::any& value) const;

 private:
  const ProtoCodec& cdc_;
};

class ProtoCodec final : public Codec {
 public:
  // The registry is shared, not copied, and must outlive the codec.
  explicit ProtoCodec(std::shared_ptr<types::InterfaceRegistry> registry) : interfaceRegistry_(std::move(registry)) {}

  using Codec::Marshal;
  using Codec::Unmarshal;
  using Codec::UnmarshalInterface;
  using Codec::UnmarshalInterfaceJSON;
  using Codec::UnmarshalLengthPrefixed;

  Result<MsgSigners> GetMsgAnySigners(const types::Any& any) const override;
  Result<MsgSigners> GetMsgV1Signers(const ProtoMessage& value) const override;
  Result<std::vector<Bytes>> GetMsgV2Signers(const google::protobuf::Message& message) const override;
  types::InterfaceRegistry& InterfaceRegistry() const override { return *interfaceRegistry_; }
  Result<Bytes> Marshal(const google::protobuf::Message* message) const override;
  Result<Bytes> MarshalInterface(std::shared_ptr<ProtoMessage> value) const override;
  Result<Bytes> MarshalInterfaceJSON(std::shared_ptr<ProtoMessage> value) const override;
  Result<Bytes> MarshalJSON(const google::protobuf::Message* message) const override;
  Result<Bytes> MarshalLengthPrefixed(const google::protobuf::Message* message) const override;
  Bytes MustMarshal(const google::protobuf::Message* message) const override;
  Bytes MustMarshalJSON(const google::protobuf::Message* message) const override;
  Bytes MustMarshalLengthPrefixed(const google::protobuf::Message* message) const override;
  void MustUnmarshal(ByteView bytes, ProtoMessage& value) const override;
  void MustUnmarshalJSON(ByteView bytes, ProtoMessage* value) const override;
  void MustUnmarshalLengthPrefixed(ByteView bytes, ProtoMessage& value) const override;
  Result<void> Unmarshal(ByteView bytes, ProtoMessage& value) const override;
  Result<void> UnmarshalInterface(ByteView bytes, const types::InterfaceSlot& target) const override;
  Result<void> UnmarshalInterfaceJSON(ByteView bytes, const types::InterfaceSlot& target) const override;
  Result<void> UnmarshalJSON(ByteView bytes, ProtoMessage* value) const override;
  Result<void> UnmarshalLengthPrefixed(ByteView bytes, ProtoMessage& value) const override;
  Result<void> UnpackAny(types::Any* any, const types::InterfaceSlot& target) const override;

  grpcProtoCodec GRPCCodec() const { return grpcProtoCodec(*this); }
  // The legacy amino JSON form of a generated message, through the amino JSON encoder. Like MarshalJSON it
  // shows the record as the binary encoder writes it (normalised; see types/marshal.h).
  Result<Bytes> MarshalAminoJSON(const google::protobuf::Message& message) const;

 private:
  std::shared_ptr<types::InterfaceRegistry> interfaceRegistry_;
};

inline std::unique_ptr<ProtoCodec> NewProtoCodec(std::shared_ptr<types::InterfaceRegistry> registry) {
  return std::make_unique<ProtoCodec>(std::move(registry));
}

// The protobuf JSON of `message` as the binary encoder writes it (normalised: non-nullable fields present,
// unset non-nullable integers and decimals "0"), with Any types resolved through `registry` (the compiled
// types when null). `message` itself is left as it is.
Result<Bytes> ProtoMarshalJSON(const google::protobuf::Message& message, const types::InterfaceRegistry* registry);

}  // namespace sdk::codec
