// The vault decoder: every check decrypt makes before the key derivation, then the authenticated opening
// under a fixed key (the derivation itself is skipped: it takes 600000 rounds). What opens as a record,
// written in the vault form, opens as the same record.
#include <array>

#include "fuzz/fuzz.h"
#include "operator/vault.h"
#include "platform/aes_gcm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto record = vyrop::OpenVaultRecord(fuzz::Input(data, size));
  if (!record) return 0;
  fuzz::Check(size <= vyrop::kMaxVaultBytes, "the size bound comes first");
  fuzz::Check(record->salt.size() == vyrop::kVaultSaltSize && record->nonce.size() == platform::kAesGcmNonceSize,
              "salt and nonce sizes");

  const platform::Bytes written = vyrop::RenderVaultRecord(*record);
  auto again = vyrop::OpenVaultRecord(written);
  fuzz::Check(again && again->salt == record->salt && again->nonce == record->nonce && again->sealed == record->sealed,
              "a written record opens as the same record");

  // Without the passphrase's key the ciphertext, however short or long, fails authentication.
  std::array<uint8_t, platform::kAesGcmKeySize> key{};
  auto opened = platform::AesGcmOpen(key, platform::AesGcmNonce(record->nonce.data(), platform::kAesGcmNonceSize),
                                     record->sealed, platform::AsBytes(vyrop::VaultAssociatedData));
  fuzz::Check(!opened.has_value(), "a forged vault does not open");
  return 0;
}
