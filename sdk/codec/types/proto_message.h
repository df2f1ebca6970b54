// sdk/codec/types/proto_message.h — values that travel packed in an Any.
//
// A registered value is a protobuf record plus the behaviour of its type. Generated classes are final, so
// behaviour lives in classes that hold the record:
//   - a generated message without behaviour of its own (most transaction messages) is carried as
//     ProtoValue<M>;
//   - a type with behaviour derives from ProtoValue<M> and from the interfaces it implements
//     (e.g. `class Ed25519PubKey : public ProtoValue<ed25519::PubKey>, public PubKey`).
// Interfaces (see interface.h) are abstract classes that declare `static constexpr std::string_view
// kInterfaceName` and do not derive from ProtoMessage; the registry reaches them from a value by
// dynamic_cast.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>

#include <google/protobuf/message.h>

namespace sdk::codec::types {

// The protobuf message interface: every value that can be packed into an Any.
class ProtoMessage {
 public:
  virtual ~ProtoMessage() = default;

  // The record: what packing encodes and unpacking decodes into.
  virtual const google::protobuf::Message& Proto() const = 0;
  virtual google::protobuf::Message& MutableProto() = 0;

  // The fixed name of the value's type (the `%T` of error texts): the record's full name.
  std::string TypeName() const { return Proto().GetDescriptor()->full_name(); }
};

// A generated message as a ProtoMessage; also the base of types that add behaviour to a record.
template <class M>
class ProtoValue : public ProtoMessage {
 public:
  static_assert(std::is_base_of_v<google::protobuf::Message, M>);
  using Record = M;

  ProtoValue() = default;
  explicit ProtoValue(M record) : record_(std::move(record)) {}

  const M& record() const { return record_; }
  M& mutable_record() { return record_; }

  const google::protobuf::Message& Proto() const override { return record_; }
  google::protobuf::Message& MutableProto() override { return record_; }

 private:
  M record_;
};

// Wraps a generated message for packing: MakeMsg(bank::MsgSend{...}).
template <class M>
std::shared_ptr<ProtoMessage> MakeMsg(M record) {
  return std::make_shared<ProtoValue<M>>(std::move(record));
}

// The record of `value` when it is an M, else null.
template <class M>
const M* RecordAs(const ProtoMessage& value) {
  return dynamic_cast<const M*>(&value.Proto());
}

// A message of a type known only at run time (made from a prototype), as a ProtoMessage.
class DynamicValue final : public ProtoMessage {
 public:
  explicit DynamicValue(std::unique_ptr<google::protobuf::Message> message) : message_(std::move(message)) {}

  const google::protobuf::Message& Proto() const override { return *message_; }
  google::protobuf::Message& MutableProto() override { return *message_; }

 private:
  std::unique_ptr<google::protobuf::Message> message_;
};

// The fixed name of a concrete type T (`%T` of error texts): its record's full name.
template <class T>
std::string TypeNameOf() {
  if constexpr (std::is_base_of_v<google::protobuf::Message, T> && !std::is_abstract_v<T>) {
    return T::descriptor()->full_name();
  } else if constexpr (std::is_base_of_v<ProtoMessage, T> && !std::is_abstract_v<T> &&
                       std::is_default_constructible_v<T>) {
    return T().TypeName();
  } else {
    return "unnamed type";
  }
}

}  // namespace sdk::codec::types
