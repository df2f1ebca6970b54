/*
 * Keeps the process-wide table of registered types, searched by name to refuse duplicates and by
 * C++ type for lookups. Registration takes the lock exclusively, lookups share it. Entries are
 * never removed or changed, so a pointer from LookupType stays usable after the lock is released.
 */
#include "consensus/libs/json/json.h"

#include <fmt/format.h>

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/quote.h"

namespace consensus::libs::json {
namespace {

struct Registry {
  std::shared_mutex mutex;
  // Borrows the entries that by_type owns; the transparent comparison lets a string_view be looked
  // up directly.
  std::map<std::string, const TypeInfo*, std::less<>> by_name;
  std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> by_type;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

namespace detail {

void Register(std::type_index type, std::string_view type_name, bool return_ptr, EncodeFn encode,
              std::string_view name) {
  if (name.empty()) platform::fatal("name cannot be empty");
  Registry& registry = TheRegistry();
  std::unique_lock lock(registry.mutex);
  // Both checks come before either insertion, so a refused registration changes neither map.
  if (registry.by_name.contains(name)) {
    platform::fatal(fmt::format("a type with name {} is already registered", platform::quote(name)));
  }
  if (registry.by_type.contains(type)) platform::fatal(fmt::format("the type {} is already registered", type_name));
  auto info = std::make_unique<TypeInfo>(TypeInfo{std::string(name), type, return_ptr, encode});
  registry.by_name.emplace(std::string(name), info.get());
  registry.by_type.emplace(type, std::move(info));
}

}  // namespace detail

const TypeInfo* LookupType(std::type_index type) {
  Registry& registry = TheRegistry();
  std::shared_lock lock(registry.mutex);
  auto it = registry.by_type.find(type);
  return it == registry.by_type.end() ? nullptr : it->second.get();
}

}  // namespace consensus::libs::json
