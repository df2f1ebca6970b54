/*
 * Compares and erases byte strings through OpenSSL, so that timing does not reveal where two
 * values differ and the erasing writes are not optimised away.
 */
#include "platform/bytes.h"

#include <openssl/crypto.h>

namespace platform {

bool ConstantTimeEqual(ByteView a, ByteView b) {
  if (a.size() != b.size()) return false;
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

void Wipe(std::span<uint8_t> buffer) {
  if (!buffer.empty()) OPENSSL_cleanse(buffer.data(), buffer.size());
}

void Wipe(std::string& text) {
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
}

SecretBytes& SecretBytes::operator=(const SecretBytes& other) {
  // Without this test, assigning an object to itself would wipe the value before copying it.
  if (this != &other) {
    // The wipe comes first because the assignment may free the old buffer.
    Wipe(bytes_);
    bytes_ = other.bytes_;
  }
  return *this;
}

}  // namespace platform
