/*
 * Wraps libsecp256k1 for key derivation, signing and verification over one context that is built
 * on first use. Secrets pass through SecretScalar, so PublicKeyFromSecret and Sign agree on the
 * key a byte string stands for, and both wipe their scalar before returning. Verify checks
 * lengths, prefix and range itself and reduces R and S before the library parses them. Bad input
 * gives an empty optional or false; failures that input cannot cause go to fatal.
 */
#include "platform/secp256k1.h"

#include <secp256k1.h>

#include <algorithm>
#include <memory>

#include "platform/error.h"
#include "platform/random.h"

namespace platform::secp256k1 {
namespace {

using Word = std::array<uint8_t, 32>;

// n, big-endian.
constexpr Word kOrder = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                         0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xBA, 0xAE, 0xDC, 0xE6, 0xAF, 0x48,
                         0xA0, 0x3B, 0xBF, 0xD2, 0x5E, 0x8C, 0xD0, 0x36, 0x41, 0x41};
// n >> 1, big-endian.
constexpr Word kHalfOrder = {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x5D, 0x57, 0x6E, 0x73, 0x57, 0xA4,
                             0x50, 0x1D, 0xDF, 0xE9, 0x2F, 0x46, 0x68, 0x1B, 0x20, 0xA0};

// Stateless deleter, so the unique_ptr frees the context through the function that pairs with its
// create call.
struct DestroyContext {
  void operator()(secp256k1_context* ctx) const { secp256k1_context_destroy(ctx); }
};

// One context for the process: read-only once made, so threads share it.
const secp256k1_context* Context() {
  // The initialiser of a function-local static runs once and concurrent first callers wait for it,
  // so the context is changed only before any thread holds the pointer.
  static const std::unique_ptr<secp256k1_context, DestroyContext> ctx = [] {
    std::unique_ptr<secp256k1_context, DestroyContext> made(
        secp256k1_context_create(SECP256K1_CONTEXT_SIGN | SECP256K1_CONTEXT_VERIFY));
    if (!made) fatal("secp256k1: context creation failed");
    // Blinds the signing computations against side channels.
    std::array<uint8_t, 32> seed{};
    // Blinding alters intermediate values, not results, so signatures stay deterministic whatever
    // the seed.
    if (SecureRandom().Fill(seed) && secp256k1_context_randomize(made.get(), seed.data()) != 1) {
      fatal("secp256k1: context randomisation failed");
    }
    Wipe(seed);
    return made;
  }();
  return ctx.get();
}

// value mod n for a 256-bit value (below 2n, so one conditional subtraction), without branching on it.
Word ReduceModOrder(const Word& value) {
  Word diff{};
  int borrow = 0;
  // Subtracts from the least significant byte, index 31, upwards. The cast wraps modulo 256: 0x00
  // - 0x41 is -65, stored as 0xBF with a borrow of 1.
  for (size_t i = 32; i-- > 0;) {
    const int d = int{value[i]} - int{kOrder[i]} - borrow;
    diff[i] = static_cast<uint8_t>(d);
    borrow = d < 0 ? 1 : 0;
  }
  // borrow set: value < n, keep it.
  const auto keep = static_cast<uint8_t>(-borrow);
  Word out{};
  // keep is 0xFF after a borrow and 0x00 otherwise, so the masks select value or diff. For n + 1
  // there is no borrow and diff, 1, is taken.
  for (size_t i = 0; i < 32; ++i) out[i] = static_cast<uint8_t>((value[i] & keep) | (diff[i] & ~keep));
  return out;
}

// ORs all bytes without an early exit, because it also runs on secret scalars.
bool IsZero(const Word& value) {
  uint8_t any = 0;
  for (const uint8_t b : value) any |= b;
  return any == 0;
}

// Big-endian comparison of public values.
bool Above(const Word& a, const Word& b) { return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end()); }

// The copy has no bound of its own, so the view must hold at most 32 bytes.
Word ReadWord(ByteView bytes) {
  Word w{};
  std::copy(bytes.begin(), bytes.end(), w.begin());
  return w;
}

}  // namespace

std::optional<std::array<uint8_t, kSecretBytes>> SecretScalar(ByteView secret) {
  Word padded{};
  const ByteView head = secret.first(std::min(secret.size(), kSecretBytes));
  // Right-aligns a short secret: the single byte 0x01 lands at index 31 and means 1, while an
  // empty one leaves zero and is refused below.
  std::copy(head.begin(), head.end(), padded.begin() + (kSecretBytes - head.size()));
  Word reduced = ReduceModOrder(padded);
  Wipe(padded);
  if (IsZero(reduced)) return std::nullopt;
  // The caller receives its own copy of the scalar and has to wipe it.
  return reduced;
}

std::optional<CompressedPublicKey> PublicKeyFromSecret(ByteView secret) {
  auto scalar = SecretScalar(secret);
  if (!scalar) return std::nullopt;
  secp256k1_pubkey key;
  const int made = secp256k1_ec_pubkey_create(Context(), &key, scalar->data());
  Wipe(*scalar);
  if (made != 1) return std::nullopt;
  CompressedPublicKey out{};
  // In and out parameter: the buffer's capacity going in, the bytes written coming out.
  size_t size = out.size();
  if (secp256k1_ec_pubkey_serialize(Context(), out.data(), &size, &key, SECP256K1_EC_COMPRESSED) != 1 ||
      size != out.size()) {
    fatal("secp256k1: public key serialisation failed");
  }
  return out;
}

std::optional<Signature> Sign(ByteView secret, const Sha256Digest& digest) {
  auto scalar = SecretScalar(secret);
  if (!scalar) return std::nullopt;
  secp256k1_ecdsa_signature sig;
  // The default nonce function is RFC 6979; the result is always in low-S form.
  const int signed_ok = secp256k1_ecdsa_sign(Context(), &sig, digest.data(), scalar->data(), nullptr, nullptr);
  // Wiped before the result is examined, so the failure path clears it too.
  Wipe(*scalar);
  if (signed_ok != 1) return std::nullopt;
  Signature out{};
  secp256k1_ecdsa_signature_serialize_compact(Context(), out.data(), &sig);
  return out;
}

bool Verify(ByteView public_key, const Sha256Digest& digest, ByteView signature) {
  if (signature.size() != kSignatureBytes) return false;
  // libsecp256k1 also takes the hybrid encodings (0x06/0x07), which are not SEC1 public keys here.
  const bool compressed =
      public_key.size() == kCompressedPublicKeyBytes && (public_key[0] == 0x02 || public_key[0] == 0x03);
  // The size test comes first, so an empty key is never indexed.
  const bool uncompressed = public_key.size() == kUncompressedPublicKeyBytes && public_key[0] == 0x04;
  if (!compressed && !uncompressed) return false;
  secp256k1_pubkey key;
  if (secp256k1_ec_pubkey_parse(Context(), &key, public_key.data(), public_key.size()) != 1) return false;

  // The compact parser rejects values at or above n, so reduction has to come first.
  const Word r = ReduceModOrder(ReadWord(signature.first(32)));
  const Word s = ReduceModOrder(ReadWord(signature.subspan(32)));
  // Tested after reduction: S = n + 1 counts as 1 and passes this line, and S equal to n/2 is
  // still allowed.
  if (IsZero(r) || IsZero(s) || Above(s, kHalfOrder)) return false;
  std::array<uint8_t, kSignatureBytes> compact{};
  std::copy(r.begin(), r.end(), compact.begin());
  std::copy(s.begin(), s.end(), compact.begin() + 32);
  secp256k1_ecdsa_signature sig;
  if (secp256k1_ecdsa_signature_parse_compact(Context(), &sig, compact.data()) != 1) return false;
  return secp256k1_ecdsa_verify(Context(), &sig, digest.data(), &key) == 1;
}

}  // namespace platform::secp256k1
