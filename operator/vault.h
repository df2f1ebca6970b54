// operator/vault.h — the operator vault: the key envelope sealed under a passphrase, and the one way
// the tool writes files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/result.h"

namespace vyrop {

// The GCM associated data of every vault. Frozen: a different value makes every existing vault
// unreadable.
inline constexpr std::string_view VaultAssociatedData = "vyrop operator vault v1 aes-gcm";
static_assert(VaultAssociatedData.size() == 31);

inline constexpr int64_t kVaultVersion = 1;
inline constexpr int64_t kVaultIterations = 600000;
inline constexpr size_t kVaultSaltSize = 16;
inline constexpr size_t kMinPassphraseBytes = 12;
inline constexpr size_t kMaxPassphraseBytes = 1024;
// The vault's file name inside the operator's directory.
inline constexpr std::string_view kVaultFile = "operator.vault.json";

// The largest vault text decrypt reads.
inline constexpr size_t kMaxVaultBytes = 20000;

// True when `passphrase` is text a vault can be made with: valid UTF-8, not read with replacements
// (`invalid_utf8`, see platform::json::CheckedText), and without U+0000. Anything else would let other
// inputs unlock the same vault: the reader maps every invalid byte to U+FFFD, and the key derivation
// cannot tell trailing NUL bytes from none.
bool IsPassphraseText(std::string_view passphrase, bool invalid_utf8 = false);

// The checks of a passphrase for a new vault: 12 to 1024 bytes ("passphrase must contain 12–1024
// bytes"), then IsPassphraseText ("passphrase must be UTF-8 text without U+0000").
platform::Result<void> CheckNewPassphrase(std::string_view passphrase, bool invalid_utf8 = false);

// The vault text for `plaintext`: fresh salt and nonce from the secure random source, a key derived
// from `passphrase` (CheckNewPassphrase), AES-256-GCM, rendered as an indented JSON object.
platform::Result<platform::Bytes> encrypt(platform::ByteView plaintext, std::string_view passphrase);

// The plaintext sealed in `vault` under `passphrase`. Fails with "oversized operator vault",
// the JSON reader's error, "unsupported operator vault", "invalid vault salt", "invalid vault nonce",
// the base64 decoder's error for the ciphertext, or "cipher: message authentication failed".
platform::Result<platform::Bytes> decrypt(platform::ByteView vault, std::string_view passphrase);

// What a vault text holds once its checks before the key derivation passed: decrypt's first six steps.
struct VaultRecord {
  platform::Bytes salt;    // 16 bytes
  platform::Bytes nonce;   // 12 bytes
  platform::Bytes sealed;  // the AES-GCM ciphertext and tag
};

// Parses and checks `vault` with decrypt's errors, without deriving a key.
platform::Result<VaultRecord> OpenVaultRecord(platform::ByteView vault);

// The written form of a vault record: the text encrypt writes.
platform::Bytes RenderVaultRecord(const VaultRecord& record);

// Writes `data` to a new file at `path` (mode 0600), never replacing anything that exists there, and
// flushes it to stable storage. A write or flush that fails removes the partial file.
platform::Result<void> exclusive(const std::string& path, platform::ByteView data);

// The same for the file `name` in the opened directory `dir`; errors name dir's path joined with `name`.
platform::Result<void> exclusive(const platform::Directory& dir, std::string_view name, platform::ByteView data);

}  // namespace vyrop
