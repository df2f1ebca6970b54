/*
 * Derives addresses by SHA-256. Hash first reduces the type name to a fixed 32 bytes, so the
 * boundary between name and key cannot shift. Module folds derivation keys through Hash one by
 * one, or truncates a plain digest when there are none.
 */
#include "sdk/types/address/hash.h"

#include "platform/sha256.h"

namespace sdk::types::address {

platform::Bytes Hash(std::string_view type_name, platform::ByteView key) {
  const auto type_hash = platform::Sha256(platform::AsBytes(type_name));
  platform::Sha256Hasher hasher;
  hasher.Update(type_hash);
  hasher.Update(key);
  const auto digest = hasher.Final();
  return platform::Bytes(digest.begin(), digest.end());
}

platform::Bytes Module(std::string_view name, std::span<const platform::Bytes> derivation_keys) {
  if (derivation_keys.empty()) {
    const auto digest = platform::Sha256(platform::AsBytes(name));
    return platform::Bytes(digest.begin(), digest.begin() + 20);
  }
  // The zero byte keeps (name "ab", key "c") apart from (name "a", key "bc").
  platform::Bytes key = platform::ToBytes(name);
  key.push_back(0);
  platform::Append(key, derivation_keys.front());
  platform::Bytes addr = Hash("module", key);
  // The previous 32-byte address takes the type name's place, so the order of the keys matters.
  for (const auto& k : derivation_keys.subspan(1)) addr = Hash(platform::AsText(addr), k);
  return addr;
}

}  // namespace sdk::types::address
