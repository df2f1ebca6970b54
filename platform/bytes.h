// platform/bytes.h — the byte-string types every layer passes around.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace platform {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline std::string ToString(ByteView bytes) { return std::string(bytes.begin(), bytes.end()); }
inline ByteView AsBytes(std::string_view text) {
  return ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
inline std::string_view AsText(ByteView bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Appends `tail` to `out`.
inline void Append(Bytes& out, ByteView tail) { out.insert(out.end(), tail.begin(), tail.end()); }

// Constant-time equality of two byte strings of public length.
bool ConstantTimeEqual(ByteView a, ByteView b);

// Overwrites `buffer` with zeros in a way the compiler cannot elide.
void Wipe(std::span<uint8_t> buffer);
void Wipe(std::string& text);

// Overwrites the object bytes of a plain value (an array of secret coefficients, a fixed-size key) with zeros.
template <typename T>
void WipeObject(T& value) {
  static_assert(std::is_trivially_copyable_v<T>, "only plain values are wiped by their object bytes");
  Wipe(std::span(reinterpret_cast<uint8_t*>(&value), sizeof(T)));
}

// Wipes the buffers it names on every way out of their scope: byte strings and texts (their contents), or
// plain values such as arrays of secret coefficients (their object bytes).
template <typename... T>
class WipeOnExit {
 public:
  explicit WipeOnExit(T&... values) : values_(values...) {}
  ~WipeOnExit() {
    std::apply([](auto&... v) { (WipeOne(v), ...); }, values_);
  }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  template <typename U>
  static void WipeOne(U& value) {
    if constexpr (std::is_same_v<U, Bytes> || std::is_same_v<U, std::string>) {
      Wipe(value);
    } else {
      WipeObject(value);
    }
  }

  std::tuple<T&...> values_;
};

// Key material held by a key object: wiped before it is overwritten and when it is destroyed, so no copy of
// the secret is left behind in freed memory.
class SecretBytes {
 public:
  explicit SecretBytes(ByteView bytes) : bytes_(bytes.begin(), bytes.end()) {}
  SecretBytes(const SecretBytes& other) = default;
  SecretBytes& operator=(const SecretBytes& other);
  ~SecretBytes() { Wipe(bytes_); }

  const Bytes& get() const { return bytes_; }

 private:
  Bytes bytes_;
};

}  // namespace platform
