// sdk/types/address.h — account and validator-operator addresses and their bech32 text.
//
// Addresses are plain byte strings; their text is bech32 under the configuration's prefix for the
// role ("cosmos" for accounts, "cosmosvaloper" for validator operators). Rendered texts are kept in
// least-recently-used caches once EnableAddressCaching() has run at start-up.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"

namespace sdk::types {

// The longest address a bech32 text may carry.
inline constexpr size_t MaxAddrLen = 255;

// The framework's address types.
class Address {
 public:
  virtual ~Address() = default;
  virtual const platform::Bytes& Bytes() const = 0;
  virtual bool Empty() const = 0;
  // The same bytes; two empty addresses are equal.
  virtual bool Equals(const Address& other) const = 0;
  // `verb` 's': the text; 'p': the pointer form of the bytes; any other: the bytes in upper-case hex.
  virtual std::string Format(char verb) const = 0;
  virtual platform::Bytes Marshal() const = 0;
  // The text as a JSON string ("" for an empty address).
  virtual std::string MarshalJSON() const = 0;
  // The bech32 text; "" for an empty address.
  virtual std::string String() const = 0;
};

class AccAddress final : public Address {
 public:
  AccAddress() = default;
  explicit AccAddress(platform::Bytes bytes) : bytes_(std::move(bytes)) {}

  const platform::Bytes& Bytes() const override { return bytes_; }
  bool Empty() const override { return bytes_.empty(); }
  bool Equals(const Address& other) const override;
  std::string Format(char verb) const override;
  platform::Bytes Marshal() const override { return bytes_; }
  std::string MarshalJSON() const override;
  std::string String() const override;

  // The text, for a YAML writer.
  std::string MarshalYAML() const { return String(); }
  // Adopts `bytes`.
  void Unmarshal(platform::ByteView bytes) { bytes_.assign(bytes.begin(), bytes.end()); }
  // One JSON string: "" gives the empty address, any other text AccAddressFromBech32's bytes or error.
  platform::Result<void> UnmarshalJSON(std::string_view data);
  // The same for one YAML scalar.
  platform::Result<void> UnmarshalYAML(std::string_view data);

  bool operator==(const AccAddress& other) const { return bytes_ == other.bytes_; }

 private:
  platform::Bytes bytes_;
};

class ValAddress {
 public:
  ValAddress() = default;
  explicit ValAddress(platform::Bytes bytes) : bytes_(std::move(bytes)) {}

  const platform::Bytes& Bytes() const { return bytes_; }
  // The bech32 text under the validator-operator prefix; "" for an empty address.
  std::string String() const;

 private:
  platform::Bytes bytes_;
};

// Parses an account address. Failures in order: "empty address string is not allowed" (blank text),
// GetFromBech32's errors (on the untrimmed text), VerifyAddressFormat's errors.
platform::Result<AccAddress> AccAddressFromBech32(std::string_view text);

// The bytes of `text`, which must carry exactly `prefix`. Failures: "decoding Bech32 address failed: must
// provide a non empty address"; DecodeAndConvert's errors; "invalid Bech32 prefix; expected P, got Q".
platform::Result<platform::Bytes> GetFromBech32(std::string_view text, std::string_view prefix);

// The address-format rule: the configuration's verifier when it has one; otherwise "unknown address"
// (sdk code 9) wrapped with "addresses cannot be empty" or "address max length is 255, got N".
platform::Result<void> VerifyAddressFormat(platform::ByteView bytes);

// True when `text` is empty or holds only white space (Unicode white space, as the text's readers trim).
bool IsBlank(std::string_view text);

// Start-up: creates the address-text caches (60000 account texts, 500 consensus, 500 validator texts)
// and turns address caching on for the rest of the process.
void EnableAddressCaching();

// Whether the account-text cache holds `bytes` (diagnostics and tests; does not refresh the entry).
bool AccAddressTextCached(platform::ByteView bytes);

}  // namespace sdk::types
