#include "operator/vault.h"

#include <array>

#include "platform/aes_gcm.h"
#include "platform/base64.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/pbkdf2.h"
#include "platform/random.h"
#include "platform/utf8.h"

namespace vyrop {
namespace {

using platform::Bytes;
using platform::ByteView;
using platform::Error;
using platform::Result;

struct Vault {
  int64_t Version = 0;
  int64_t Iterations = 0;
  std::string Salt;
  std::string Nonce;
  std::string Ciphertext;
};

// The derived key, wiped when it goes out of scope.
class VaultKey {
 public:
  VaultKey(std::string_view passphrase, ByteView salt) {
    platform::Pbkdf2HmacSha256(platform::AsBytes(passphrase), salt, kVaultIterations, key_);
  }
  ~VaultKey() { platform::Wipe(key_); }
  VaultKey(const VaultKey&) = delete;
  VaultKey& operator=(const VaultKey&) = delete;
  platform::AesGcmKey get() const { return key_; }

 private:
  std::array<uint8_t, platform::kAesGcmKeySize> key_;
};

ByteView AssociatedData() { return platform::AsBytes(VaultAssociatedData); }

// Decodes `text` as standard base64 of exactly `size` bytes.
bool DecodeExact(const std::string& text, size_t size, Bytes& out) {
  auto decoded = platform::base64::Decode(text);
  if (!decoded || decoded->size() != size) return false;
  out = std::move(*decoded);
  return true;
}

}  // namespace

bool IsPassphraseText(std::string_view passphrase, bool invalid_utf8) {
  if (invalid_utf8) return false;
  for (size_t i = 0; i < passphrase.size();) {
    if (passphrase[i] == '\0') return false;
    if (static_cast<unsigned char>(passphrase[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t width;
    if (platform::utf8::DecodeRune(passphrase.substr(i), width) == platform::utf8::kInvalid) return false;
    i += width;
  }
  return true;
}

Result<void> CheckNewPassphrase(std::string_view passphrase, bool invalid_utf8) {
  // The length bound applies to the bytes.
  if (passphrase.size() < kMinPassphraseBytes || passphrase.size() > kMaxPassphraseBytes) {
    return Error("passphrase must contain 12–1024 bytes");
  }
  if (!IsPassphraseText(passphrase, invalid_utf8)) return Error("passphrase must be UTF-8 text without U+0000");
  return platform::Ok();
}

Result<Bytes> encrypt(ByteView plaintext, std::string_view passphrase) {
  // The passphrase is checked before any random bytes are drawn.
  VYROP_TRY(CheckNewPassphrase(passphrase));
  // Salt, then nonce.
  std::array<uint8_t, kVaultSaltSize> salt;
  std::array<uint8_t, platform::kAesGcmNonceSize> nonce;
  VYROP_TRY(platform::SecureRandom().Fill(salt));
  VYROP_TRY(platform::SecureRandom().Fill(nonce));
  // Key, then the sealed envelope.
  const VaultKey key(passphrase, salt);
  auto sealed = platform::AesGcmSeal(key.get(), nonce, plaintext, AssociatedData());
  if (!sealed) return sealed.error();
  // The written form.
  return RenderVaultRecord({Bytes(salt.begin(), salt.end()), Bytes(nonce.begin(), nonce.end()), std::move(*sealed)});
}

Result<VaultRecord> OpenVaultRecord(ByteView text) {
  // Bounded before anything is parsed.
  if (text.size() > kMaxVaultBytes) return Error("oversized operator vault");
  // One JSON value; unknown keys are ignored, letter case in keys is not significant.
  Vault vault;
  const platform::json::Record record{{
      {"version", &vault.Version},
      {"iterations", &vault.Iterations},
      {"salt", &vault.Salt},
      {"nonce", &vault.Nonce},
      {"ciphertext", &vault.Ciphertext},
  }};
  VYROP_TRY(platform::json::DecodeWhole(platform::AsText(text), &record));
  // Only the one format, with its fixed work factor.
  if (vault.Version != kVaultVersion || vault.Iterations != kVaultIterations) {
    return Error("unsupported operator vault");
  }
  // The three byte strings.
  VaultRecord out;
  if (!DecodeExact(vault.Salt, kVaultSaltSize, out.salt)) return Error("invalid vault salt");
  if (!DecodeExact(vault.Nonce, platform::kAesGcmNonceSize, out.nonce)) return Error("invalid vault nonce");
  auto sealed = platform::base64::Decode(vault.Ciphertext);
  if (!sealed) return sealed.error();
  out.sealed = std::move(*sealed);
  return out;
}

Bytes RenderVaultRecord(const VaultRecord& record) {
  // Keys in this order, two-blank indentation, no final line feed.
  using platform::json::Value;
  Value vault = Value::Object();
  vault.Add("version", Value::Int(kVaultVersion))
      .Add("iterations", Value::Int(kVaultIterations))
      .Add("salt", Value::String(platform::base64::Encode(record.salt)))
      .Add("nonce", Value::String(platform::base64::Encode(record.nonce)))
      .Add("ciphertext", Value::String(platform::base64::Encode(record.sealed)));
  return platform::ToBytes(platform::json::WriteIndented(vault));
}

Result<Bytes> decrypt(ByteView text, std::string_view passphrase) {
  // Everything that can be checked without the passphrase.
  auto record = OpenVaultRecord(text);
  if (!record) return record.error();
  // Derive and open; a wrong passphrase or any altered byte fails authentication.
  const VaultKey key(passphrase, record->salt);
  return platform::AesGcmOpen(key.get(), platform::AesGcmNonce(record->nonce.data(), platform::kAesGcmNonceSize),
                              record->sealed, AssociatedData());
}

Result<void> exclusive(const std::string& path, ByteView data) { return platform::WriteExclusive(path, data); }

Result<void> exclusive(const platform::Directory& dir, std::string_view name, ByteView data) {
  return dir.WriteNewFile(name, data);
}

}  // namespace vyrop
