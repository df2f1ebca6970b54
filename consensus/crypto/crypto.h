// consensus/crypto/crypto.h — the consensus layer's view of keys: every key type implements these.
#pragma once
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "consensus/libs/bytes/hex_bytes.h"
#include "platform/bytes.h"
#include "platform/result.h"

namespace consensus::crypto {

// A consensus address: 20 bytes for every key type.
using Address = libs::bytes::HexBytes;
inline constexpr size_t kAddressSize = 20;

class PubKey {
 public:
  virtual ~PubKey() = default;

  virtual crypto::Address Address() const = 0;
  virtual platform::Bytes Bytes() const = 0;
  // True only for a key of the same type with the same contents.
  virtual bool Equals(const PubKey& other) const = 0;
  // The key type name, such as "ed25519".
  virtual std::string_view Type() const = 0;
  // A yes-or-no answer: every failure is "no".
  virtual bool VerifySignature(platform::ByteView message, platform::ByteView signature) const = 0;

  // The class's fixed name in messages ("%T").
  virtual std::string_view TypeName() const = 0;
};

class PrivKey {
 public:
  virtual ~PrivKey() = default;

  // A copy of the secret key bytes; the caller wipes it.
  virtual platform::Bytes Bytes() const = 0;
  // True only for a key of the same type with the same contents, compared in constant time.
  virtual bool Equals(const PrivKey& other) const = 0;
  virtual std::shared_ptr<const crypto::PubKey> PubKey() const = 0;
  virtual platform::Result<platform::Bytes> Sign(platform::ByteView message) const = 0;
  virtual std::string_view Type() const = 0;

  virtual std::string_view TypeName() const = 0;
};

// Collects signatures and checks them together.
class BatchVerifier {
 public:
  virtual ~BatchVerifier() = default;

  virtual platform::Result<void> Add(const std::shared_ptr<const crypto::PubKey>& key, platform::ByteView message,
                                     platform::ByteView signature) = 0;
  // Whether all entries are valid, and one answer per entry in the order they were added.
  virtual std::pair<bool, std::vector<bool>> Verify() = 0;
};

}  // namespace consensus::crypto
