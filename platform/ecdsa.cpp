/*
 * Implements ECDSA keys, signing and verification on OpenSSL, with numbers held outside it as
 * fixed-width big-endian bytes. A Curve owns the group and fixes that width; ToBn and FromBn cross
 * between bytes and BIGNUMs. Sign and Verify both build an EVP key through MakeKey and translate
 * between (r, s) and the DER form that the EVP calls use. Handles are held in unique_ptr wrappers,
 * so early returns release them. Failures that callers can meet become empty results, errors or
 * false, and OpenSSL's per-thread error queue is cleared on many of those paths so that stale
 * entries do not mislead later calls.
 */
#include "platform/ecdsa.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>

#include <algorithm>
#include <memory>

#include "platform/error.h"

namespace platform::ecdsa {
namespace {

// The clearing form of free overwrites the number before releasing it, because some of these hold
// secret scalars.
struct FreeBn {
  void operator()(BIGNUM* bn) const { BN_clear_free(bn); }
};
struct FreeCtx {
  void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};
struct FreePoint {
  void operator()(EC_POINT* p) const { EC_POINT_clear_free(p); }
};
struct FreePkey {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct FreePkeyCtx {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct FreeSig {
  void operator()(ECDSA_SIG* s) const { ECDSA_SIG_free(s); }
};
struct FreeParams {
  void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};
struct FreeParamBld {
  void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, FreeBn>;
using BnCtx = std::unique_ptr<BN_CTX, FreeCtx>;
using Point = std::unique_ptr<EC_POINT, FreePoint>;
using Pkey = std::unique_ptr<EVP_PKEY, FreePkey>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, FreePkeyCtx>;
using Sig = std::unique_ptr<ECDSA_SIG, FreeSig>;

const EC_GROUP* Group(const Curve& curve) { return curve.group(); }

// Rounds the bit size up to whole bytes: 256 bits give (256 + 7) / 8 = 32.
size_t FieldBytes(const Curve& curve) { return static_cast<size_t>((curve.BitSize() + 7) / 8); }

Bn ToBn(ByteView bytes) { return Bn(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr)); }

Bytes FromBn(const BIGNUM* bn, size_t size) {
  Bytes out(size);
  // BN_bn2binpad fills the front with zeros, so small values keep the full width, and returns -1
  // when the number needs more than size bytes.
  if (BN_bn2binpad(bn, out.data(), static_cast<int>(size)) != static_cast<int>(size)) fatal("ecdsa: number too large");
  return out;
}

std::optional<PublicKey> FromPoint(const Curve& curve, const EC_POINT* point, BN_CTX* ctx) {
  Bn x(BN_new());
  Bn y(BN_new());
  // The point at infinity has no affine coordinates, so the call fails for it and the caller gets
  // none.
  if (!x || !y || EC_POINT_get_affine_coordinates(Group(curve), point, x.get(), y.get(), ctx) != 1) {
    ERR_clear_error();
    return std::nullopt;
  }
  return PublicKey{&curve, FromBn(x.get(), FieldBytes(curve)), FromBn(y.get(), FieldBytes(curve))};
}

// The uncompressed octets 0x04 || x || y.
Bytes Uncompressed(const PublicKey& key) {
  Bytes out{0x04};
  Append(out, key.x);
  Append(out, key.y);
  return out;
}

// An EVP key of the public point, with the secret when `d` is given.
Pkey MakeKey(const PublicKey& key, const BIGNUM* d) {
  std::unique_ptr<OSSL_PARAM_BLD, FreeParamBld> build(OSSL_PARAM_BLD_new());
  const char* group_name = OSSL_EC_curve_nid2name(EC_GROUP_get_curve_name(Group(*key.curve)));
  // The parameter builder keeps pointers to what is pushed and copies the data only in
  // OSSL_PARAM_BLD_to_param, so pub and d must stay alive until then.
  const Bytes pub = Uncompressed(key);
  if (!build || group_name == nullptr ||
      OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, group_name, 0) != 1 ||
      OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, pub.data(), pub.size()) != 1 ||
      (d != nullptr && OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, d) != 1)) {
    return nullptr;
  }
  std::unique_ptr<OSSL_PARAM, FreeParams> params(OSSL_PARAM_BLD_to_param(build.get()));
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* made = nullptr;
  // The selection must agree with what was pushed: a key pair when d is present, the public part
  // alone otherwise. OpenSSL decodes the point here and refuses coordinates that are not on the
  // curve.
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &made, d != nullptr ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
    return nullptr;
  }
  return Pkey(made);
}

}  // namespace

// The steps depend on each other: group_ must be set before Group(*this) is used, and bits_ before
// FieldBytes(*this) can give the width of order_ and prime_. The name is kept as a view, so its
// characters must outlive the curve; P256 passes a literal.
Curve::Curve(std::string_view name, int nid) : name_(name) {
  group_ = EC_GROUP_new_by_curve_name(nid);
  if (group_ == nullptr) fatal("ecdsa: curve " + std::string(name) + " is not available");
  bits_ = EC_GROUP_get_degree(Group(*this));
  const BIGNUM* order = EC_GROUP_get0_order(Group(*this));
  const BIGNUM* prime = EC_GROUP_get0_field(Group(*this));
  if (bits_ <= 0 || order == nullptr || prime == nullptr) fatal("ecdsa: curve " + std::string(name) + " is incomplete");
  order_ = FromBn(order, FieldBytes(*this));
  prime_ = FromBn(prime, FieldBytes(*this));
}

Curve::~Curve() { EC_GROUP_free(group_); }

const Curve& Curve::P256() {
  // Built once, with thread-safe initialisation. PublicKey::Equal compares curve addresses, so
  // keys of this curve must all point at this one object.
  static const Curve curve("P-256", NID_X9_62_prime256v1);
  return curve;
}

bool PrivateKey::Equal(const PrivateKey& other) const {
  // Public points may be compared with an early exit; only the secret needs constant time. Both
  // checks count, since d = 1 and d = n + 1 share a point but are different secrets.
  return public_key.Equal(other.public_key) && d.size() == other.d.size() && ConstantTimeEqual(d, other.d);
}

std::optional<PublicKey> Decompress(const Curve& curve, ByteView encoded) {
  const size_t size = FieldBytes(curve);
  // The length is tested first, so the tag byte is not read from an empty input.
  if (encoded.size() != size + 1 || (encoded[0] != 0x02 && encoded[0] != 0x03)) return std::nullopt;
  const ByteView x = encoded.subspan(1);
  // Both sides are big-endian and equally long, so byte order is numeric order. This refuses x = p
  // and above before OpenSSL sees them.
  if (!std::lexicographical_compare(x.begin(), x.end(), curve.Prime().begin(), curve.Prime().end())) return std::nullopt;
  const BnCtx ctx(BN_CTX_new());
  const Point point(EC_POINT_new(Group(curve)));
  if (!ctx || !point || EC_POINT_oct2point(Group(curve), point.get(), encoded.data(), encoded.size(), ctx.get()) != 1) {
    ERR_clear_error();
    return std::nullopt;
  }
  return FromPoint(curve, point.get(), ctx.get());
}

Bytes Compress(const PublicKey& key) {
  // The last byte of big-endian y holds its lowest bit. An even y gives 0x02 and an odd one 0x03;
  // an empty y is treated as even.
  Bytes out{static_cast<uint8_t>(key.y.empty() || (key.y.back() & 1) == 0 ? 0x02 : 0x03)};
  Append(out, key.x);
  return out;
}

std::optional<PrivateKey> PrivateKeyFromScalar(const Curve& curve, ByteView d) {
  const BnCtx ctx(BN_CTX_secure_new());
  Bn scalar = ToBn(d);
  Bn reduced(BN_secure_new());
  const Point point(EC_POINT_new(Group(curve)));
  if (!ctx || !scalar || !reduced || !point) fatal("ecdsa: out of memory");
  // The flag asks OpenSSL for its constant-time paths where it has them, as the scalar is secret.
  BN_set_flags(scalar.get(), BN_FLG_CONSTTIME);
  BN_set_flags(reduced.get(), BN_FLG_CONSTTIME);
  if (BN_nnmod(reduced.get(), scalar.get(), EC_GROUP_get0_order(Group(curve)), ctx.get()) != 1) {
    fatal("ecdsa: reduction failed");
  }
  // Both 0 and n reduce to zero, and zero times the generator is the point at infinity.
  if (BN_is_zero(reduced.get())) return std::nullopt;
  if (EC_POINT_mul(Group(curve), point.get(), reduced.get(), nullptr, nullptr, ctx.get()) != 1) {
    ERR_clear_error();
    return std::nullopt;
  }
  auto pub = FromPoint(curve, point.get(), ctx.get());
  if (!pub) return std::nullopt;
  // The secret is stored as given: for n + 1 the point comes from the remainder 1, but d stays n +
  // 1. Sign therefore reduces it again.
  return PrivateKey{*pub, Bytes(d.begin(), d.end())};
}

Result<Signature> Sign(const PrivateKey& key, ByteView digest) {
  const Curve& curve = *key.public_key.curve;
  const BnCtx ctx(BN_CTX_secure_new());
  Bn d = ToBn(key.d);
  Bn reduced(BN_secure_new());
  if (!ctx || !d || !reduced) return Error("ecdsa: out of memory");
  BN_set_flags(reduced.get(), BN_FLG_CONSTTIME);
  // The secret as stored may be n or more; the signature is the same for its remainder.
  if (BN_nnmod(reduced.get(), d.get(), EC_GROUP_get0_order(Group(curve)), ctx.get()) != 1) {
    return Error("ecdsa: reduction failed");
  }
  const Pkey pkey = MakeKey(key.public_key, reduced.get());
  const PkeyCtx sign(pkey ? EVP_PKEY_CTX_new_from_pkey(nullptr, pkey.get(), nullptr) : nullptr);
  size_t size = 0;
  // With a null output buffer the call reports only the largest size a signature can take, which
  // for P-256 is 72 bytes of DER.
  if (!sign || EVP_PKEY_sign_init(sign.get()) != 1 ||
      EVP_PKEY_sign(sign.get(), nullptr, &size, digest.data(), digest.size()) != 1) {
    ERR_clear_error();
    return Error("ecdsa: signing failed");
  }
  Bytes der(size);
  // This call sets size to the length really written, often below the maximum since DER drops
  // leading zeros. The parser below must use size, not der.size().
  if (EVP_PKEY_sign(sign.get(), der.data(), &size, digest.data(), digest.size()) != 1) {
    ERR_clear_error();
    return Error("ecdsa: signing failed");
  }
  const uint8_t* p = der.data();
  const Sig sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(size)));
  if (!sig) {
    ERR_clear_error();
    return Error("ecdsa: signing failed");
  }
  // DER integers vary in length, so r and s are padded back to the field width.
  return Signature{FromBn(ECDSA_SIG_get0_r(sig.get()), FieldBytes(curve)),
                   FromBn(ECDSA_SIG_get0_s(sig.get()), FieldBytes(curve))};
}

bool Verify(const PublicKey& key, ByteView digest, ByteView r, ByteView s) {
  if (key.curve == nullptr) return false;
  const size_t size = FieldBytes(*key.curve);
  // A number longer than the field is refused by length alone, even if its extra bytes are zero.
  if (r.size() > size || s.size() > size) return false;
  Bn rb = ToBn(r);
  Bn sb = ToBn(s);
  const Sig sig(ECDSA_SIG_new());
  // ECDSA_SIG_set0 takes ownership only when it succeeds. The wrappers let go after that point and
  // not before, otherwise a failure would leak both numbers.
  if (!rb || !sb || !sig || ECDSA_SIG_set0(sig.get(), rb.get(), sb.get()) != 1) return false;
  (void)rb.release();  // owned by sig now
  (void)sb.release();
  unsigned char* der = nullptr;
  // With der null, OpenSSL allocates the buffer. The encoding is minimal, so leading zeros in r or
  // s do not affect the outcome.
  const int der_size = i2d_ECDSA_SIG(sig.get(), &der);
  if (der_size <= 0) {
    ERR_clear_error();
    return false;
  }
  const std::unique_ptr<unsigned char, void (*)(unsigned char*)> der_owner(der, [](unsigned char* b) { OPENSSL_free(b); });
  const Pkey pkey = MakeKey(key, nullptr);
  const PkeyCtx verify(pkey ? EVP_PKEY_CTX_new_from_pkey(nullptr, pkey.get(), nullptr) : nullptr);
  // EVP_PKEY_verify returns 1 for a match, 0 for a mismatch and a negative value for an error, so
  // the test is for exactly 1. A failed key build leaves verify null and ends in false too.
  const bool valid = verify && EVP_PKEY_verify_init(verify.get()) == 1 &&
                     EVP_PKEY_verify(verify.get(), der, static_cast<size_t>(der_size), digest.data(), digest.size()) == 1;
  ERR_clear_error();
  return valid;
}

}  // namespace platform::ecdsa
