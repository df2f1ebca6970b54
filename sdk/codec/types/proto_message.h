// sdk/codec/types/proto_message.h — values that travel packed in an Any.
//
// A registered value is a protobuf record plus the behaviour of its type. Generated classes are final, so
// behaviour lives in classes that hold the record:
//   - a generated message without behaviour of its own (most transaction messages) is carried as
//     ProtoValue<M>;
//   - a type with behaviour derives from ProtoValue<M> and from the interfaces it implements
//     (e.g. `class Ed25519PubKey : public ProtoValue<ed25519::PubKey>, public PubKey`).
// Interfaces are abstract classes that declare `static constexpr std::string_view kInterfaceName`
// (the name they are registered under) and do not derive from ProtoMessage; the registry reaches them
// from a value by dynamic_cast.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>

#include <google/protobuf/message.h>

namespace sdk::codec::types {

// The protobuf message interface: every value that can be packed into an Any. Any registered message
// can be a transaction message, so this is also the `Msg` interface.
class ProtoMessage {
 public:
  static constexpr std::string_view kInterfaceName = "cosmos.base.v1beta1.Msg";

  virtual ~ProtoMessage() = default;

  // The record: what packing encodes and unpacking decodes into.
  virtual const google::protobuf::Message& Proto() const = 0;
  virtual google::protobuf::Message& MutableProto() = 0;

  // The fixed name of the value's type (the `%T` of error texts): the record's full name.
  std::string TypeName() const { return Proto().GetDescriptor()->full_name(); }
};

using Msg = ProtoMessage;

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

// What the registry creates for a registered type T: T itself when it is a ProtoMessage, ProtoValue<T>
// for a bare generated message.
template <class T>
using ValueTypeOf = std::conditional_t<std::is_base_of_v<ProtoMessage, T>, T, ProtoValue<T>>;

// The name an interface class is known by (`%+v` of error texts).
template <class I>
std::string InterfaceNameOf() {
  if constexpr (requires { I::kInterfaceName; }) {
    return std::string(I::kInterfaceName);
  } else if constexpr (std::is_base_of_v<google::protobuf::Message, I> && !std::is_abstract_v<I>) {
    return I::descriptor()->full_name();
  } else {
    return "unnamed type";
  }
}

// The name of a concrete type T (`%T` of error texts).
template <class T>
std::string TypeNameOf() {
  if constexpr (std::is_base_of_v<google::protobuf::Message, T> && !std::is_abstract_v<T>) {
    return T::descriptor()->full_name();
  } else if constexpr (std::is_base_of_v<ProtoMessage, T> && !std::is_abstract_v<T> &&
                       std::is_default_constructible_v<T>) {
    return T().TypeName();
  } else {
    return InterfaceNameOf<T>();
  }
}

}  // namespace sdk::codec::types
