/*
 * Makes and checks Schnorr signatures over ristretto255, with a Merlin transcript supplying nonce
 * randomness and challenge. SigningContext absorbs context and message; signing and verifying then
 * both add the key and R in the same order, which is why they draw the same challenge. Transcripts
 * are taken by value, so these additions do not reach the caller's. Single and batch verification
 * share ChallengeFor and Check, the batch trying one combined equation before it falls back to
 * single checks.
 */
#include "platform/sr25519.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/sha512.h"

namespace platform::sr25519 {
namespace {

using ristretto255::Element;
using ristretto255::Scalar;

// The signing transcript up to the public key; the nonce is derived at this point.
void CommitKey(merlin::Transcript& t, const PublicKey& key) {
  // Labels and order are part of what is signed: changing either makes existing signatures fail.
  t.AppendMessage("proto-name", AsBytes("Schnorr-sig"));
  t.AppendMessage("sign:pk", key.Encode());
}

// Commits R and draws the challenge k.
Scalar Challenge(merlin::Transcript& t, ByteView r) {
  // R goes in before the draw, so the challenge depends on it.
  t.AppendMessage("sign:R", r);
  // 64 bytes for a scalar of about 252 bits keep the reduced result close to uniform.
  std::array<uint8_t, 64> wide{};
  t.ChallengeBytes("sign:c", wide);
  return Scalar::FromWide(wide);
}

Scalar ChallengeFor(merlin::Transcript t, const PublicKey& key, ByteView r) {
  CommitKey(t, key);
  return Challenge(t, r);
}

// s*B - k*A == R, R compared as encoded.
bool Check(const PublicKey& key, const Scalar& k, const Signature& sig) {
  // With s = k*a + r this gives r*B again. R is not decoded here, so a non-canonical R simply
  // never matches.
  const Element r = Element::MulBase(sig.s()) - k * key.point();
  return r.Encode() == sig.r();
}

}  // namespace

SigningContext::SigningContext(ByteView context) : transcript_("SigningContext") {
  transcript_.AppendMessage("", context);
}

merlin::Transcript SigningContext::Transcript(ByteView message) const {
  // Works on a copy, so one context serves many messages.
  merlin::Transcript t = transcript_;
  t.AppendMessage("sign-bytes", message);
  return t;
}

Result<PublicKey> PublicKey::Decode(ByteView bytes) {
  if (bytes.size() != kPublicKeyBytes) return Error("public key is not 32 bytes");
  auto point = Element::Decode(bytes);
  if (!point) return Error("public key is not a canonical ristretto255 encoding");
  return PublicKey(*point);
}

Result<Signature> Signature::Decode(ByteView bytes) {
  if (bytes.size() != kSignatureBytes) return Error("signature is not 64 bytes");
  if ((bytes[63] & 0x80) == 0) return Error("signature is not marked as sr25519");
  std::array<uint8_t, 32> r{};
  std::copy(bytes.begin(), bytes.begin() + 32, r.begin());
  std::array<uint8_t, 32> s_bytes{};
  std::copy(bytes.begin() + 32, bytes.end(), s_bytes.begin());
  // The marker has to go before the canonical check, since that bit alone is worth 2^255 and would
  // put s above the order.
  s_bytes[31] &= 0x7F;
  auto s = Scalar::FromCanonical(s_bytes);
  if (!s) return Error("signature scalar is not canonical");
  return Signature(r, *s);
}

std::array<uint8_t, kSignatureBytes> Signature::Encode() const {
  std::array<uint8_t, kSignatureBytes> out{};
  std::copy(r_.begin(), r_.end(), out.begin());
  std::copy(s_.bytes().begin(), s_.bytes().end(), out.begin() + 32);
  // A canonical scalar is below 2^253, so this bit is free to carry the marker.
  out[63] |= 0x80;
  return out;
}

KeyPair::KeyPair(Scalar key, std::array<uint8_t, 32> nonce)
    : key_(key), nonce_(nonce), public_(Element::MulBase(key)) {}

// Each copy of a pair holds its own secrets and clears them in its own destructor.
KeyPair::~KeyPair() {
  key_.Wipe();
  Wipe(nonce_);
}

Result<KeyPair> KeyPair::FromMiniSecret(ByteView mini_secret) {
  if (mini_secret.size() != kMiniSecretKeyBytes) return Error("mini secret key is not 32 bytes");
  Sha512Digest h = Sha512(mini_secret);
  std::array<uint8_t, 32> key{};
  std::copy(h.begin(), h.begin() + 32, key.begin());
  // Clears the low three bits, making the value a multiple of 8; the next two lines clear bit 255
  // and set bit 254.
  key[0] &= 248;
  key[31] &= 63;
  key[31] |= 64;
  // Divided by the cofactor so the scalar is reduced and the group is the prime-order one; the clamped
  // value is below 2^255, so the quotient is below 2^252 < l.
  uint8_t carry = 0;
  // Shifts the little-endian number right by 3, from the top byte down. A top byte of 0x41 becomes
  // 0x08 and hands 0x20 to the byte below. Nothing is lost at the end, as the low three bits are
  // zero.
  for (size_t i = key.size(); i-- > 0;) {
    const uint8_t low = key[i] & 7;
    key[i] = static_cast<uint8_t>((key[i] >> 3) | carry);
    carry = static_cast<uint8_t>(low << 5);
  }
  auto scalar = Scalar::FromCanonical(key);
  std::array<uint8_t, 32> nonce{};
  std::copy(h.begin() + 32, h.end(), nonce.begin());
  Wipe(h);
  Wipe(key);
  if (!scalar) fatal("sr25519: expanded key is not reduced");
  KeyPair pair(*scalar, nonce);
  scalar->Wipe();
  Wipe(nonce);
  return pair;
}

Result<Signature> KeyPair::Sign(merlin::Transcript transcript, RandomSource& random) const {
  // Comes before BuildRng so that the nonce is bound to the key as well as to context and message.
  CommitKey(transcript, public_);
  // A nonce reused under two challenges gives away the key, as s1 - s2 = (k1 - k2)*a. A failed
  // source therefore ends signing.
  auto rng = transcript.BuildRng().RekeyWithWitnessBytes("signing", nonce_).Finalize(random);
  if (!rng) return Error::Wrap(rng.error(), "random source");
  std::array<uint8_t, 64> wide{};
  rng->FillBytes(wide);
  Scalar r = Scalar::FromWide(wide);
  Wipe(wide);
  const std::array<uint8_t, 32> big_r = Element::MulBase(r).Encode();
  const Scalar k = Challenge(transcript, big_r);
  const Scalar s = k * key_ + r;
  // Anyone holding r could solve s = k*a + r for the key.
  r.Wipe();
  return Signature(big_r, s);
}

bool Verify(const PublicKey& key, merlin::Transcript transcript, const Signature& signature) {
  return Check(key, ChallengeFor(std::move(transcript), key, signature.r()), signature);
}

std::pair<bool, std::vector<bool>> VerifyBatch(std::span<const BatchEntry> entries, RandomSource& random) {
  if (entries.empty()) return {false, {}};  // nothing was verified
  std::vector<Scalar> challenges;
  challenges.reserve(entries.size());
  // Computed once and used by both the combined equation and the fallback.
  for (const auto& e : entries) challenges.push_back(ChallengeFor(e.transcript, e.key, e.signature.r()));

  // (sum z_i s_i) B == sum z_i R_i + sum (z_i k_i) A_i for random 128-bit z_i.
  bool combined = true;
  Scalar b;
  Element rhs;
  for (size_t i = 0; i < entries.size() && combined; ++i) {
    std::array<uint8_t, 32> z_bytes{};
    const auto r = Element::Decode(entries[i].signature.r());
    // Failing here decides no verdict, it only leads to the fallback. Filling just the low 16
    // bytes keeps z below 2^128, so FromCanonical below always succeeds.
    if (!r || !random.Fill(std::span<uint8_t>(z_bytes).first(16))) {
      combined = false;
      break;
    }
    const Scalar z = *Scalar::FromCanonical(z_bytes);
    b = b + z * entries[i].signature.s();
    rhs = rhs + z * *r + (z * challenges[i]) * entries[i].key.point();
  }
  // The random factors stop errors from cancelling: with every z equal to 1, raising one s by 1
  // and lowering another by 1 would leave the sum unchanged.
  if (combined && Element::MulBase(b) == rhs) return {true, std::vector<bool>(entries.size(), true)};

  std::vector<bool> each(entries.size());
  bool all = true;
  for (size_t i = 0; i < entries.size(); ++i) {
    each[i] = Check(entries[i].key, challenges[i], entries[i].signature);
    all = all && each[i];
  }
  return {all, each};
}

}  // namespace platform::sr25519
