// sdk/codec/types/interface.h — interfaces, interface-typed slots, and unpacking of Any values.
//
// Two kinds of interface:
//   - a behaviour interface is an abstract class with `static constexpr std::string_view kInterfaceName`;
//     a value implements it by deriving from it; a slot for it is std::shared_ptr<I>.
//       class PubKey { public: static constexpr std::string_view kInterfaceName = "cosmos.crypto.PubKey"; ... };
//   - a marker interface has no operations (Msg, MsgResponse): a tag with kInterfaceName and
//     `using Marker = void;`. Every message implements it; a slot for it is std::shared_ptr<ProtoMessage>.
//       struct MsgResponse { static constexpr std::string_view kInterfaceName = "..."; using Marker = void; };
//
// A message holding Any fields implements UnpackInterfacesMessage and unpacks each one into its slot:
//   Result<void> UnpackInterfaces(const AnyUnpacker& unpacker) override {
//     return unpacker.Unpack<crypto::types::PubKey>(&pub_key_any_, &pub_key_);
//   }
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "platform/result.h"
#include "sdk/codec/types/proto_message.h"

namespace sdk::codec::types {

class Any;

template <class I>
concept MarkerInterface = requires {
  typename I::Marker;
  I::kInterfaceName;
};

// The interface of transaction messages: any registered message can be one. Which accounts sign it is
// read from its `(cosmos.msg.v1.signer)` option by the signing context, not asked of the message.
struct Msg {
  static constexpr std::string_view kInterfaceName = "cosmos.base.v1beta1.Msg";
  using Marker = void;
};

// An interface as the registry sees it: an abstract class or a marker tag.
template <class I>
inline constexpr bool kIsInterface = MarkerInterface<I> || std::is_abstract_v<I>;

// What a slot for interface I points to.
template <class I>
using Pointee = std::conditional_t<MarkerInterface<I>, ProtoMessage, I>;

// The name an interface class is known by (`%+v` of error texts).
template <class I>
std::string InterfaceNameOf() {
  if constexpr (requires { I::kInterfaceName; }) {
    return std::string(I::kInterfaceName);
  } else {
    return TypeNameOf<I>();
  }
}

// The run-time identity of an interface: its C++ type, its name, and which values implement it.
class InterfaceType {
 public:
  template <class I>
  static const InterfaceType& Of() {
    static const InterfaceType type(typeid(I), InterfaceNameOf<I>(), &Implements<I>);
    return type;
  }

  std::type_index id() const { return id_; }
  const std::string& name() const { return name_; }
  bool ImplementedBy(const ProtoMessage& value) const { return implemented_by_(value); }

 private:
  template <class I>
  static bool Implements(const ProtoMessage& value) {
    if constexpr (MarkerInterface<I>) {
      return true;
    } else {
      return dynamic_cast<const I*>(&value) != nullptr;
    }
  }

  InterfaceType(std::type_index id, std::string name, bool (*implemented_by)(const ProtoMessage&))
      : id_(id), name_(std::move(name)), implemented_by_(implemented_by) {}

  std::type_index id_;
  std::string name_;
  bool (*implemented_by_)(const ProtoMessage&);
};

// A reference to an interface-typed slot that unpacking fills. Cheap to copy; does not own the slot.
class InterfaceSlot {
 public:
  // `slot` may be null: unpacking then fails with "UnpackAny expects a pointer".
  template <class I>
  static InterfaceSlot For(std::shared_ptr<Pointee<I>>* slot) {
    return InterfaceSlot(&InterfaceType::Of<I>(), slot, &StoreInto<I>);
  }

  const InterfaceType& interface() const { return *interface_; }
  bool is_null() const { return slot_ == nullptr; }
  // The `%T` of the slot: a reference to the interface.
  std::string TypeName() const { return "*" + interface_->name(); }
  // Stores `value`, which must implement the interface.
  void Store(std::shared_ptr<ProtoMessage> value) const { store_(slot_, std::move(value)); }

 private:
  template <class I>
  static void StoreInto(void* slot, std::shared_ptr<ProtoMessage> value) {
    auto& out = *static_cast<std::shared_ptr<Pointee<I>>*>(slot);
    if constexpr (MarkerInterface<I>) {
      out = std::move(value);
    } else {
      I* as = dynamic_cast<I*>(value.get());
      out = std::shared_ptr<I>(std::move(value), as);
    }
  }

  InterfaceSlot(const InterfaceType* interface, void* slot, void (*store)(void*, std::shared_ptr<ProtoMessage>))
      : interface_(interface), slot_(slot), store_(store) {}

  const InterfaceType* interface_;
  void* slot_;
  void (*store_)(void*, std::shared_ptr<ProtoMessage>);
};

// Turns an Any into a typed value in a slot. On success the Any carries the value as its cached value.
class AnyUnpacker {
 public:
  virtual ~AnyUnpacker() = default;
  virtual platform::Result<void> UnpackAny(Any* any, const InterfaceSlot& target) const = 0;

  template <class I>
  platform::Result<void> Unpack(Any* any, std::shared_ptr<Pointee<I>>* out) const {
    return UnpackAny(any, InterfaceSlot::For<I>(out));
  }
};

// Implemented by every message that holds Any fields: calls UnpackAny once per Any field, in field
// order, and returns the first error.
class UnpackInterfacesMessage {
 public:
  virtual ~UnpackInterfacesMessage() = default;
  virtual platform::Result<void> UnpackInterfaces(const AnyUnpacker& unpacker) = 0;
};

// Unpacks the Any fields of `value` when it holds any; succeeds at once otherwise.
template <class T>
platform::Result<void> UnpackInterfaces(T& value, const AnyUnpacker& unpacker) {
  if constexpr (std::is_base_of_v<UnpackInterfacesMessage, T>) {
    return value.UnpackInterfaces(unpacker);
  } else if constexpr (std::is_polymorphic_v<T>) {
    if (auto* holder = dynamic_cast<UnpackInterfacesMessage*>(&value)) return holder->UnpackInterfaces(unpacker);
  }
  return platform::Ok();
}

}  // namespace sdk::codec::types
