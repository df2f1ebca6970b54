/*
 * Turns address bytes into bech32 text and back, under prefixes taken from the shared
 * configuration. Rendering goes through one helper that consults a per-role cache once caching is
 * switched on. Parsing runs in a fixed order: blank check, bech32 decoding, prefix comparison,
 * then the format rule, and the first failure is returned. The JSON and YAML readers share that
 * path but accept an empty text as the empty address.
 */
#include "sdk/types/address.h"

#include <atomic>
#include <mutex>

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "platform/error.h"
#include "platform/hex.h"
#include "platform/json.h"
#include "platform/lru_cache.h"
#include "platform/utf8.h"
#include "sdk/types/bech32/bech32.h"
#include "sdk/types/config.h"
#include "sdk/types/errors/errors.h"

namespace sdk::types {
namespace {

// One cache of rendered texts with its own lock, held from the lookup to the insertion.
struct TextCache {
  explicit TextCache(size_t capacity) : texts(capacity) {}
  std::mutex mu;
  platform::LruCache<std::string, std::string> texts;
};

// Each role has its own cache because the keys are raw address bytes: the same bytes render
// differently for an account and a validator.
struct AddressCaches {
  TextCache account{60000};
  TextCache consensus{500};  // created with the others; nothing renders consensus addresses
  TextCache validator{500};
};

// Built on first use; C++ makes the initialization of a local static safe against concurrent first
// calls.
AddressCaches& Caches() {
  static AddressCaches caches;
  return caches;
}

// Atomic because rendering threads read it without a lock. It goes from false to true and is not
// reset here.
std::atomic<bool> caching_enabled{false};

std::string Render(const platform::Bytes& bytes, TextCache& cache, const std::string& (Config::*prefix)() const) {
  if (bytes.empty()) return "";
  // Read once, so that the lookup and the insertion agree. A second read could see the flag turn
  // true midway and insert without holding the lock.
  const bool cached = caching_enabled.load();
  std::unique_lock lock(cache.mu, std::defer_lock);
  // The key leaves out the prefix, so a cached text keeps the prefix it was first rendered under.
  const std::string key(platform::AsText(bytes));
  if (cached) {
    lock.lock();
    if (auto hit = cache.texts.Get(key)) return std::move(*hit);
  }
  auto text = bech32::ConvertAndEncode((GetConfig().*prefix)(), bytes);
  // Regrouping never yields a group the encoder refuses.
  if (!text) platform::fatal(text.error().text());
  if (cached) cache.texts.Add(key, *text);
  return std::move(*text);
}

// Go's unicode.IsSpace, over UTF-8; an invalid byte (an overlong form included) is not white space.
bool IsSpaceAt(std::string_view text, size_t& i) {
  size_t width = 0;
  const char32_t rune = platform::utf8::DecodeRune(text.substr(i), width);
  const bool space = (rune >= '\t' && rune <= '\r') || rune == ' ' || rune == 0x85 || rune == 0xa0 ||
                     rune == 0x1680 || (rune >= 0x2000 && rune <= 0x200a) || rune == 0x2028 || rune == 0x2029 ||
                     rune == 0x202f || rune == 0x205f || rune == 0x3000;
  if (space) i += width;
  return space;
}

// The address an unmarshalled text stands for: the empty address for the empty text.
platform::Result<AccAddress> AccAddressFromText(const std::string& text) {
  if (text.empty()) return AccAddress();
  return AccAddressFromBech32(text);
}

}  // namespace

bool IsBlank(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (!IsSpaceAt(text, i)) return false;
  }
  return true;
}

// Builds the caches before raising the flag, so the allocation happens at start-up and not in the
// first rendering.
void EnableAddressCaching() {
  Caches();
  caching_enabled.store(true);
}

bool AccAddressTextCached(platform::ByteView bytes) {
  auto& cache = Caches().account;
  std::lock_guard lock(cache.mu);
  return cache.texts.Contains(std::string(platform::AsText(bytes)));
}

bool AccAddress::Equals(const Address& other) const {
  if (Empty() && other.Empty()) return true;
  return bytes_ == other.Bytes();
}

// The pointer form of an empty address is forced to null, giving "0x0", since data() of an empty
// container need not be null.
std::string AccAddress::Format(char verb) const {
  switch (verb) {
    case 's': return String();
    case 'p': return fmt::format("{}", fmt::ptr(bytes_.empty() ? nullptr : bytes_.data()));
    default: return platform::hex::EncodeUpper(bytes_);
  }
}

std::string AccAddress::MarshalJSON() const {
  std::string out;
  platform::json::AppendString(out, String());
  return out;
}

std::string AccAddress::String() const { return Render(bytes_, Caches().account, &Config::GetBech32AccountAddrPrefix); }

// The address is replaced only after parsing has succeeded, so a failure leaves the previous bytes
// in place.
platform::Result<void> AccAddress::UnmarshalJSON(std::string_view data) {
  std::string text;
  VYROP_TRY(platform::json::DecodeWhole(data, &text));
  auto addr = AccAddressFromText(text);
  if (!addr) return addr.error();
  *this = std::move(*addr);
  return platform::Ok();
}

platform::Result<void> AccAddress::UnmarshalYAML(std::string_view data) {
  std::string text;
  try {
    const YAML::Node node = YAML::Load(std::string(data));
    // A null node, such as an empty document or "~", leaves the text empty and so yields the empty
    // address. A sequence or map makes as<std::string>() throw, which the handler below turns into
    // an error.
    if (!node.IsNull()) text = node.as<std::string>();
  } catch (const YAML::Exception& e) {
    return platform::Error(e.msg);
  }
  auto addr = AccAddressFromText(text);
  if (!addr) return addr.error();
  *this = std::move(*addr);
  return platform::Ok();
}

std::string ValAddress::String() const {
  return Render(bytes_, Caches().validator, &Config::GetBech32ValidatorAddrPrefix);
}

// The blank check only rejects; it does not trim. A valid address with a leading space therefore
// passes it and fails in the decoder. A text with a prefix and checksum but no data decodes to
// zero bytes, which the format rule then refuses.
platform::Result<AccAddress> AccAddressFromBech32(std::string_view text) {
  if (IsBlank(text)) return platform::Error("empty address string is not allowed");
  auto bytes = GetFromBech32(text, GetConfig().GetBech32AccountAddrPrefix());
  if (!bytes) return bytes.error();
  VYROP_TRY(VerifyAddressFormat(*bytes));
  return AccAddress(std::move(*bytes));
}

platform::Result<platform::Bytes> GetFromBech32(std::string_view text, std::string_view prefix) {
  if (text.empty()) return platform::Error("decoding Bech32 address failed: must provide a non empty address");
  auto decoded = bech32::DecodeAndConvert(text);
  if (!decoded) return decoded.error();
  if (decoded->prefix != prefix) {
    return platform::Error(fmt::format("invalid Bech32 prefix; expected {}, got {}", prefix, decoded->prefix));
  }
  return std::move(decoded->data);
}

platform::Result<void> VerifyAddressFormat(platform::ByteView bytes) {
  // A configured verifier replaces the built-in rule entirely: neither the empty check nor the
  // 255-byte limit below runs when one is set.
  if (const auto& verifier = GetConfig().GetAddressVerifier()) return verifier(bytes);
  if (bytes.empty()) return errors::Wrap(errors::ErrUnknownAddress, "addresses cannot be empty");
  if (bytes.size() > MaxAddrLen) {
    return errors::Wrapf(errors::ErrUnknownAddress, "address max length is {}, got {}", MaxAddrLen, bytes.size());
  }
  return platform::Ok();
}

}  // namespace sdk::types
