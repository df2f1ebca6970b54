// sdk/codec/types/interface_registry.h — which message types may fill each interface, and unpacking.
//
// Build one, register everything, then use it from one thread:
//   auto registry = InterfaceRegistry::New();
//   registry->RegisterInterface<crypto::types::PubKey, ed25519::PubKey, secp256k1::PubKey>("cosmos.crypto.PubKey");
//   registry->RegisterImplementations<Msg, cosmos::bank::v1beta1::MsgSend>();   // a bare generated message
//   std::shared_ptr<crypto::types::PubKey> key;
//   VYROP_TRY(registry->Unpack<crypto::types::PubKey>(&any, &key));
//
// A concrete type is known by its record's full name. A bare generated message is carried as a
// ProtoValue; a class with behaviour registered for the same record replaces it everywhere.
// Registration misuse stops the program; lookups and unpacking return errors.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <google/protobuf/descriptor.h>

#include "platform/error.h"
#include "platform/result.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/x/tx/signing/context.h"

namespace sdk::codec::types {

namespace detail {
class BoundedUnpacker;
}

class InterfaceRegistry final : public AnyUnpacker {
 public:
  static constexpr int kMaxUnpackAnyRecursionDepth = 10;
  static constexpr int kMaxUnpackAnySubCalls = 100;

  // A registry over the process-wide files whose signing context converts no address (both codecs fail
  // with "InterfaceRegistry requires a proper address codec implementation to do address conversion").
  static std::unique_ptr<InterfaceRegistry> New();

  // `files` is required ("proto files must be provided"); it replaces the options' file resolver. The
  // signing context is built first and its error returned as it is.
  static platform::Result<std::unique_ptr<InterfaceRegistry>> NewWithOptions(
      std::shared_ptr<const x::tx::signing::ProtoFileResolver> files, x::tx::signing::Options options);

  // Records `name` for interface I (a later name registration replaces an earlier one), then registers
  // the implementations T... Stops with "%T is not an interface type" when I is no interface.
  template <class I, class... T>
  void RegisterInterface(std::string_view name) {
    if constexpr (!kIsInterface<I>) {
      platform::fatal(TypeNameOf<I>() + " is not an interface type");
    } else {
      interface_names_[std::string(name)] = &InterfaceType::Of<I>();
      RegisterImplementations<I, T...>();
    }
  }

  // Registers each T, in order, under "/" + its full name for interface I. T is a bare generated
  // message or a ProtoMessage class (default-constructible). Stops with "type %T doesn't actually
  // implement interface %+v", or when another type already holds the URL for I ("concrete type %s has
  // already been registered under typeURL %s, cannot register %s under same typeURL. ..."). Registering
  // the same type again changes nothing.
  template <class I, class... T>
  void RegisterImplementations() {
    (Register(InterfaceType::Of<I>(), std::nullopt, ConcreteOf<T>()), ...);
  }

  // The same for message types known only at run time, given as prototypes.
  void RegisterImplementations(const InterfaceType& interface, std::span<const google::protobuf::Message* const> prototypes);

  // Registers T for interface I under a type URL chosen by the caller.
  template <class I, class T>
  void RegisterCustomTypeURL(std::string_view type_url) {
    Register(InterfaceType::Of<I>(), std::string(type_url), ConcreteOf<T>());
  }

  // "<nil> is not a pointer" for no value; "%T does not have a registered interface" for a value whose
  // type is registered under no interface.
  platform::Result<void> EnsureRegistered(const ProtoMessage* value) const;

  platform::Result<const google::protobuf::Descriptor*> FindDescriptorByName(std::string_view full_name) const {
    return files_->FindDescriptorByName(full_name);
  }
  platform::Result<const google::protobuf::FileDescriptor*> FindFileByPath(std::string_view path) const {
    return files_->FindFileByPath(path);
  }
  void RangeFiles(const std::function<bool(const google::protobuf::FileDescriptor&)>& visit) const {
    files_->RangeFiles(visit);
  }
  const std::shared_ptr<const x::tx::signing::ProtoFileResolver>& FileResolver() const { return files_; }

  // Every registered interface name, and the type URLs registered for one (none for an unknown name);
  // in no particular order.
  std::vector<std::string> ListAllInterfaces() const;
  std::vector<std::string> ListImplementations(std::string_view interface_name) const;

  // A new empty value of the type registered under `type_url` (across all interfaces, the last
  // registration winning); "unable to resolve type URL %s" otherwise.
  platform::Result<std::shared_ptr<ProtoMessage>> Resolve(std::string_view type_url) const;

  const x::tx::signing::Context& SigningContext() const { return *signing_; }

  // Unpacks with a fresh budget: nesting depth 10, at most 100 unpack calls on non-empty Any values.
  platform::Result<void> UnpackAny(Any* any, const InterfaceSlot& target) const override;

 private:
  friend class detail::BoundedUnpacker;

  using Factory = std::function<std::shared_ptr<ProtoMessage>()>;
  struct Concrete {
    std::string name;  // the record's full name: the type's identity
    Factory factory;
    bool generic = true;  // a bare message, without behaviour of its own
    std::type_index cpp = typeid(void);
  };

  template <class T>
  static Concrete ConcreteOf() {
    if constexpr (std::is_base_of_v<ProtoMessage, T>) {
      static_assert(!std::is_abstract_v<T> && std::is_default_constructible_v<T>);
      return {TypeNameOf<T>(), [] { return std::shared_ptr<ProtoMessage>(std::make_shared<T>()); }, false, typeid(T)};
    } else {
      static_assert(std::is_base_of_v<google::protobuf::Message, T> && !std::is_abstract_v<T>);
      return {TypeNameOf<T>(), [] { return std::shared_ptr<ProtoMessage>(std::make_shared<ProtoValue<T>>()); }, true,
              typeid(ProtoValue<T>)};
    }
  }

  InterfaceRegistry(std::shared_ptr<const x::tx::signing::ProtoFileResolver> files,
                    std::unique_ptr<x::tx::signing::Context> signing);

  void Register(const InterfaceType& interface, std::optional<std::string> type_url, Concrete concrete);
  platform::Result<void> UnpackBounded(Any* any, const InterfaceSlot& target, int depth,
                                       const std::shared_ptr<int>& calls) const;

  std::shared_ptr<const x::tx::signing::ProtoFileResolver> files_;
  std::map<std::string, const InterfaceType*, std::less<>> interface_names_;
  std::map<std::type_index, std::map<std::string, std::string, std::less<>>> interface_impls_;  // URL -> type
  std::map<std::string, std::type_index, std::less<>> impl_interfaces_;                         // type -> interface
  std::map<std::string, std::string, std::less<>> type_url_map_;                                // URL -> type
  std::map<std::string, Concrete, std::less<>> types_;                                          // type -> how to make one
  std::unique_ptr<x::tx::signing::Context> signing_;
};

// InterfaceRegistry::New, under the name the callers know.
inline std::unique_ptr<InterfaceRegistry> NewInterfaceRegistry() { return InterfaceRegistry::New(); }

}  // namespace sdk::codec::types
