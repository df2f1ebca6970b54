/*
 * Keeps the tables that tie interfaces, type URLs and concrete message types together, and uses
 * them to turn packed Any values into typed ones. Register fills the tables and stops the program
 * on a conflict; lookups report failures as errors instead. Unpacking finds the type among the
 * target interface's implementations, decodes it, then unpacks its nested Any fields through a
 * BoundedUnpacker that calls back into the registry. Depth shrinks by one per level, while a
 * single call counter is shared by the whole tree, so both deep and wide input come to an end.
 */
#include "sdk/codec/types/interface_registry.h"

#include <fmt/format.h>

#include "sdk/codec/types/marshal.h"

namespace sdk::codec::types {

using platform::Error;
using platform::Result;
namespace signing = x::tx::signing;

namespace detail {

// The unpacker of one top-level unpack: the depth left, and the call budget shared by every level.
class BoundedUnpacker final : public AnyUnpacker {
 public:
  BoundedUnpacker(const InterfaceRegistry& registry, int depth, std::shared_ptr<int> calls)
      : registry_(registry), depth_(depth), calls_(std::move(calls)) {}

  Result<void> UnpackAny(Any* any, const InterfaceSlot& target) const override {
    return registry_.UnpackBounded(any, target, depth_, calls_);
  }

 private:
  // Held by reference: the unpacker is a local of UnpackBounded and must not outlive that call.
  const InterfaceRegistry& registry_;
  int depth_;
  std::shared_ptr<int> calls_;
};

}  // namespace detail

namespace {

// Stands in where no address format was configured. Everything that needs no address conversion
// keeps working, and the first conversion fails with a clear text.
class FailingAddressCodec final : public signing::AddressCodec {
 public:
  Result<platform::Bytes> StringToBytes(std::string_view) const override { return Failure(); }
  Result<std::string> BytesToString(platform::ByteView) const override { return Failure(); }

 private:
  static Error Failure() {
    return Error("InterfaceRegistry requires a proper address codec implementation to do address conversion");
  }
};

}  // namespace

InterfaceRegistry::InterfaceRegistry(std::shared_ptr<const signing::ProtoFileResolver> files,
                                     std::unique_ptr<signing::Context> signing)
    : files_(std::move(files)), signing_(std::move(signing)) {}

std::unique_ptr<InterfaceRegistry> InterfaceRegistry::New() {
  signing::Options options;
  const auto failing = std::make_shared<FailingAddressCodec>();
  options.address_codec = failing;
  options.validator_address_codec = failing;
  auto registry = NewWithOptions(signing::GlobalFiles(), std::move(options));
  // This form has no way to return an error, so a signing context that cannot be built ends the
  // program.
  if (!registry) platform::fatal(registry.error().text());
  return std::move(*registry);
}

Result<std::unique_ptr<InterfaceRegistry>> InterfaceRegistry::NewWithOptions(
    std::shared_ptr<const signing::ProtoFileResolver> files, signing::Options options) {
  if (!files) return Error("proto files must be provided");
  // The signing context and the registry share one resolver, so both see the same schemas.
  options.file_resolver = files;
  auto context = signing::NewContext(std::move(options));
  if (!context) return context.error();
  return std::unique_ptr<InterfaceRegistry>(new InterfaceRegistry(std::move(files), std::move(*context)));
}

void InterfaceRegistry::RegisterImplementations(const InterfaceType& interface,
                                                std::span<const google::protobuf::Message* const> prototypes) {
  for (const google::protobuf::Message* prototype : prototypes) {
    // The factory captures the prototype pointer and calls New() on it at each use, so the
    // prototypes must live as long as the registry. The flag true marks a bare record, which a
    // class with behaviour may later replace.
    Concrete concrete{prototype->GetDescriptor()->full_name(),
                      [prototype] {
                        return std::shared_ptr<ProtoMessage>(std::make_shared<DynamicValue>(
                            std::unique_ptr<google::protobuf::Message>(prototype->New())));
                      },
                      true, typeid(DynamicValue)};
    Register(interface, std::nullopt, std::move(concrete));
  }
}

void InterfaceRegistry::Register(const InterfaceType& interface, std::optional<std::string> type_url,
                                 Concrete concrete) {
  const std::string url = type_url ? std::move(*type_url) : "/" + concrete.name;
  // A class with behaviour for a record outranks the bare record, whichever came first.
  const auto known = types_.find(concrete.name);
  // With the bare record known and a class arriving, this is false and the class replaces it. With
  // the class known and the bare record arriving, it is true and the class stays. The same kind
  // arriving twice keeps the first.
  const bool keep_known = known != types_.end() && (!known->second.generic || concrete.generic);
  // Two different classes for one message name have no rule to choose between them, so this is
  // fatal.
  if (known != types_.end() && !known->second.generic && !concrete.generic && known->second.cpp != concrete.cpp) {
    platform::fatal(fmt::format("concrete type {} has two implementations", concrete.name));
  }
  const Concrete& effective = keep_known ? known->second : concrete;

  // The interface's own table.
  auto& inner = interface_impls_[interface.id()];
  // The type must implement the interface.
  if (!interface.ImplementedBy(*effective.factory())) {
    platform::fatal(fmt::format("type {} doesn't actually implement interface {}", concrete.name, interface.name()));
  }
  // Another type under the same URL of this interface is a conflict; the same type again is harmless.
  if (const auto it = inner.find(url); it != inner.end() && it->second != concrete.name) {
    platform::fatal(fmt::format(
        "concrete type {} has already been registered under typeURL {}, cannot register {} under same typeURL. "
        "This usually means that there are conflicting modules registering different concrete types for a same "
        "interface implementation",
        it->second, url, concrete.name));
  }
  // Record the type in every table.
  inner[url] = concrete.name;
  type_url_map_[url] = concrete.name;
  // A type registered for several interfaces keeps only the latest here. That is enough for
  // EnsureRegistered, which asks just whether the name is present.
  impl_interfaces_.insert_or_assign(concrete.name, interface.id());
  // The move comes last because the steps above still read concrete.
  if (!keep_known) types_.insert_or_assign(concrete.name, std::move(concrete));
}

Result<void> InterfaceRegistry::EnsureRegistered(const ProtoMessage* value) const {
  if (!value) return Error("<nil> is not a pointer");
  if (!impl_interfaces_.contains(value->TypeName())) {
    return Error(fmt::format("{} does not have a registered interface", value->TypeName()));
  }
  return platform::Ok();
}

// Reads the table of named interfaces, which Register does not fill.
std::vector<std::string> InterfaceRegistry::ListAllInterfaces() const {
  std::vector<std::string> names;
  for (const auto& [name, interface] : interface_names_) names.push_back(name);
  return names;
}

std::vector<std::string> InterfaceRegistry::ListImplementations(std::string_view interface_name) const {
  std::vector<std::string> urls;
  const auto named = interface_names_.find(interface_name);
  // An unknown name, or an interface without implementations, gives an empty list rather than an
  // error.
  if (named == interface_names_.end()) return urls;
  const auto impls = interface_impls_.find(named->second->id());
  if (impls == interface_impls_.end()) return urls;
  for (const auto& [url, type] : impls->second) urls.push_back(url);
  return urls;
}

Result<std::shared_ptr<ProtoMessage>> InterfaceRegistry::Resolve(std::string_view type_url) const {
  const auto it = type_url_map_.find(type_url);
  if (it == type_url_map_.end()) return Error(fmt::format("unable to resolve type URL {}", type_url));
  // Register leaves each name it maps from a URL in types_ as well, so at() finds it. The result
  // is a new, empty value, not a decoded one.
  return types_.at(it->second).factory();
}

// Every top-level call starts with the full depth and a budget of its own.
Result<void> InterfaceRegistry::UnpackAny(Any* any, const InterfaceSlot& target) const {
  return UnpackBounded(any, target, kMaxUnpackAnyRecursionDepth, std::make_shared<int>(kMaxUnpackAnySubCalls));
}

Result<void> InterfaceRegistry::UnpackBounded(Any* any, const InterfaceSlot& target, int depth,
                                              const std::shared_ptr<int>& calls) const {
  // The bounds come first, so even an absent Any beyond them fails.
  if (depth <= 0) return Error("max depth exceeded");
  // With a budget of 3, the outer call leaves 2 and two nested fields use them up; a third nested
  // field then fails here.
  if (*calls <= 0) return Error("call limit exceeded");
  // Nothing to unpack.
  if (!any || any->type_url().empty()) return platform::Ok();
  // Every call that gets this far spends one of the budget.
  --*calls;
  if (target.is_null()) return Error("UnpackAny expects a pointer");
  // A value packed in this process needs no decoding.
  if (const auto& cached = any->cached_value(); cached && target.interface().ImplementedBy(*cached)) {
    // The slot shares the cached object, and the Any is left as it was.
    target.Store(cached);
    return platform::Ok();
  }
  // Find the concrete type among the interface's implementations.
  const auto impls = interface_impls_.find(target.interface().id());
  if (impls == interface_impls_.end()) {
    return Error(fmt::format("no registered implementations of type {}", target.interface().name()));
  }
  // The search covers the target interface only: a URL registered for another interface is
  // refused.
  const auto type = impls->second.find(any->type_url());
  if (type == impls->second.end()) {
    return Error(fmt::format("no concrete type registered for type URL {} against interface {}", any->type_url(),
                             target.TypeName()));
  }
  // Decode a fresh value of that type.
  std::shared_ptr<ProtoMessage> value = types_.at(type->second).factory();
  // Decoding and nested unpacking both come before Store, so a failure in either leaves the slot
  // and the Any unchanged.
  VYROP_TRY(Unmarshal(any->value(), value->MutableProto()));
  // Its own packed values unpack one level down, from the same budget.
  const detail::BoundedUnpacker nested(*this, depth - 1, calls);
  VYROP_TRY(UnpackInterfaces(*value, nested));
  // Passes a copy of the pointer, because value is still needed for repacking.
  target.Store(value);
  // The Any now carries the message's own type URL and encoding.
  auto repacked = Any::New(std::move(value));
  // Repacking normalises, so the bytes may differ from those that arrived: an omitted non-nullable
  // amount is now written as "0". It also caches the value, so unpacking the same Any again takes
  // the short path above.
  if (!repacked) return repacked.error();
  *any = std::move(*repacked);
  return platform::Ok();
}

}  // namespace sdk::codec::types
