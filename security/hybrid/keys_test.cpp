/*
 * Checks key generation, the private envelope, public-key parsing, the account address and the
 * chain identifier rule. Keys come from MakeKey, whose counting bytes make the seeds predictable,
 * so expected encodings can be rebuilt straight from the platform primitives. Failure tables start
 * from a good encoding, damage one part and compare the exact error text. The chain rule is tested
 * twice, against a table and against an equivalent RE2 pattern.
 */
#include "security/hybrid/keys.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <re2/re2.h>

#include <random>
#include <string>

#include "security/hybrid/signature.h"
#include "security/hybrid/keys_fixture_test.h"

namespace security::hybrid {
namespace {

using platform::Bytes;
using testing::CountingRandom;
using testing::MakeKey;

TEST(HybridKeys, GeneratedKeyEncodings) {
  const KeyPair pair = MakeKey(0);
  // The Ed25519 seed is drawn first, then the ML-DSA-65 seed.
  Bytes ed_seed(32), pq_seed(32);
  // MakeKey(0) runs one count across both draws, so the first seed is 0 to 31 and the second 32 to
  // 63. Swapping the draws in GenerateKey would fail the comparisons below.
  for (int i = 0; i < 32; ++i) ed_seed[i] = static_cast<uint8_t>(i), pq_seed[i] = static_cast<uint8_t>(32 + i);
  const Bytes ed_private = *platform::ed25519::PrivateKeyFromSeed(ed_seed);
  const auto pq = platform::mldsa65::GenerateKey(std::span<const uint8_t, 32>(pq_seed.data(), 32));

  auto pub = pair.public_key.Bytes();
  ASSERT_TRUE(pub.has_value());
  ASSERT_EQ(pub->size(), 1985u);
  EXPECT_EQ((*pub)[0], 1);
  EXPECT_EQ(Bytes(pub->begin() + 1, pub->begin() + 33), Bytes(ed_private.begin() + 32, ed_private.end()));
  EXPECT_EQ(Bytes(pub->begin() + 33, pub->end()), pq.public_key.Encode());

  auto envelope = pair.private_key.MarshalPrivate();
  ASSERT_TRUE(envelope.has_value());
  ASSERT_EQ(envelope->size(), 4097u);
  EXPECT_EQ((*envelope)[0], 1);
  EXPECT_EQ(Bytes(envelope->begin() + 1, envelope->begin() + 65), ed_private);
  EXPECT_EQ(Bytes(envelope->begin() + 65, envelope->end()), pq.private_key.Encode());
}

TEST(HybridKeys, EnvelopeRoundTrip) {
  const KeyPair pair = MakeKey(1);
  // The envelope holds no ML-DSA-65 public key, so equal public encodings show that parsing
  // derived that half correctly from the private one.
  auto parsed = ParsePrivate(*pair.private_key.MarshalPrivate());
  ASSERT_TRUE(parsed.has_value()) << parsed.error().text();
  EXPECT_EQ(*parsed->public_key.Bytes(), *pair.public_key.Bytes());
  EXPECT_EQ(*parsed->public_key.Address(), *pair.public_key.Address());
  EXPECT_EQ(parsed->classical, pair.private_key.classical);
  EXPECT_EQ(*parsed->MarshalPrivate(), *pair.private_key.MarshalPrivate());
}

TEST(HybridKeys, GenerationFailuresNameTheHalf) {
  struct Case {
    int fail_from_call;
    const char* text;
  };
  // A limit of 0 fails the first Fill; with 1 the first call passes (0 >= 1 is false) and the
  // second fails. The prefix shows which seed was being drawn.
  const Case cases[] = {{0, "Ed25519 key generation: getrandom: no entropy"},
                        {1, "ML-DSA-65 key generation: getrandom: no entropy"}};
  for (const Case& c : cases) {
    CountingRandom random(0, c.fail_from_call);
    auto pair = GenerateKey(random);
    ASSERT_FALSE(pair.has_value());
    EXPECT_EQ(pair.error().text(), c.text);
  }
}

TEST(HybridKeys, EnvelopeFailures) {
  const Bytes good = *MakeKey(2).private_key.MarshalPrivate();
  const Bytes other = *MakeKey(3).private_key.MarshalPrivate();
  auto edited = [&](size_t offset, uint8_t value) {
    Bytes b = good;
    b[offset] = value;
    return b;
  };
  Bytes stale_tr = good;  // tr (offsets 65+64 to 65+128) of another key
  std::copy(other.begin() + 65 + 64, other.begin() + 65 + 128, stale_tr.begin() + 65 + 64);

  struct Case {
    const char* what;
    Bytes envelope;
    const char* text;
  };
  // The stored Ed25519 public key spans offsets 33 to 64, so both its ends are tried. The byte
  // 0x9F packs two s1 coefficients, 15 and 9, where 8 is the largest valid code. The t0 part
  // starts 1536 bytes into the ML-DSA-65 key, so offset 1690 with mask 2 hits its bit 1233, which
  // is bit 11 of coefficient 94: the value moves by 2048 and still decodes.
  const Case cases[] = {
      {"4096 bytes", Bytes(good.begin(), good.end() - 1), "invalid private key envelope"},
      {"4098 bytes", [&] { Bytes b = good; b.push_back(0); return b; }(), "invalid private key envelope"},
      {"version 2", edited(0, 2), "invalid private key envelope"},
      {"version 0", edited(0, 0), "invalid private key envelope"},
      {"first byte of the stored public key", edited(33, good[33] ^ 1), "inconsistent classical private key"},
      {"last byte of the stored public key", edited(64, good[64] ^ 0x80), "inconsistent classical private key"},
      {"seed changed", edited(1, good[1] ^ 1), "inconsistent classical private key"},
      {"s1 coefficient out of range", edited(65 + 128, 0x9F),
       "invalid ML-DSA-65 private key: coefficient out of range"},
      {"tr of another key", stale_tr, "invalid ML-DSA-65 component"},
      // Signatures of such a key verify only some of the time: refused every time.
      {"one t0 coefficient changed", edited(65 + 1690, good[65 + 1690] ^ 2), "invalid ML-DSA-65 component"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto parsed = ParsePrivate(c.envelope);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().text(), c.text);
  }
}

TEST(HybridKeys, UninitializedKeys) {
  const PrivateKey zero;
  EXPECT_EQ(zero.MarshalPrivate().error().text(), "uninitialized private key");
  // This copy keeps its Ed25519 half, so the error below shows that one present half is not enough
  // to marshal.
  PrivateKey no_pq = MakeKey(4).private_key;
  no_pq.pq.reset();
  EXPECT_EQ(no_pq.MarshalPrivate().error().text(), "uninitialized private key");

  const PublicKey none;
  EXPECT_EQ(none.Bytes().error().text(), "uninitialized hybrid public key");
  EXPECT_EQ(none.Address().error().text(), "uninitialized hybrid public key");
}

TEST(HybridKeys, PublicKeyParsing) {
  const Bytes good = *MakeKey(5).public_key.Bytes();
  struct Case {
    const char* what;
    Bytes encoded;
  };
  // One error text covers both length and version. The empty input needs the length tested before
  // the version byte is read.
  const Case bad[] = {
      {"1984 bytes", Bytes(good.begin(), good.end() - 1)},
      {"1986 bytes", [&] { Bytes b = good; b.push_back(0); return b; }()},
      {"version 0", [&] { Bytes b = good; b[0] = 0; return b; }()},
      {"version 2", [&] { Bytes b = good; b[0] = 2; return b; }()},
      {"empty", Bytes()},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.what);
    auto parsed = ParsePublicKey(c.encoded);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().text(), "invalid hybrid public key length or version");
  }

  auto parsed = ParsePublicKey(good);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed->Bytes(), good);
  // The Ed25519 half is not checked for being a point.
  Bytes not_a_point = good;
  std::fill(not_a_point.begin() + 1, not_a_point.begin() + 33, 0xFF);
  auto odd = ParsePublicKey(not_a_point);
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(*odd->Bytes(), not_a_point);
}

TEST(HybridKeys, AddressIsTheLabelledHashOfTheEncoding) {
  const Bytes encoded = *MakeKey(6).public_key.Bytes();
  const PublicKey key = *ParsePublicKey(encoded);
  const Bytes address = *key.Address();
  ASSERT_EQ(address.size(), 32u);

  // The label is spelled out instead of taken from AddressDomainLabel, so an edit to that constant
  // fails the test.
  Bytes labelled = platform::ToBytes(std::string("Talvoren/address/v1", 19));
  labelled.push_back(0);
  ASSERT_EQ(labelled.size(), 20u);
  platform::Append(labelled, encoded);
  Bytes expected(32), plain(32);
  SHA256(labelled.data(), labelled.size(), expected.data());
  SHA256(encoded.data(), encoded.size(), plain.data());
  EXPECT_EQ(address, expected);
  EXPECT_NE(address, plain);

  // Both ends of each half are touched: 1 and 32, then 33 and 1984. Offset 0 is absent because
  // another version would not parse, leaving no value to dereference.
  for (size_t offset : {size_t{1}, size_t{32}, size_t{33}, size_t{34}, size_t{1000}, size_t{1984}}) {
    Bytes changed = encoded;
    changed[offset] ^= 1;
    EXPECT_NE(*ParsePublicKey(changed)->Address(), address) << offset;
  }
}

TEST(HybridKeys, ChainIdRule) {
  struct Case {
    std::string id;
    bool ok;
  };
  // Lengths 2 and 51 sit just outside the bounds, 3 and 50 on them. The entry with a zero byte
  // passes its length explicitly, since a plain literal would stop at "ab" and be refused for
  // being short instead.
  const Case cases[] = {
      {"ab", false},
      {"a-_", true},
      {"abc", true},
      {std::string(50, 'x'), true},
      {std::string(51, 'x'), false},
      {"-abc", false},
      {"_abc", false},
      {"9ab", true},
      {"vyr-lab-test-1", true},
      {"abc\n", false},
      {"ab c", false},
      {"abc.def", false},
      {std::string("ab\0c", 4), false},
      {"ab\xC3\xA9", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidChainId(c.id), c.ok) << c.id;
}

// The rule is matched by hand: it must accept exactly what the pattern accepts over bytes.
TEST(HybridKeys, ChainIdRuleAgainstRe2) {
  RE2::Options options;
  // Latin-1 makes RE2 take each byte as one character; in UTF-8 mode bytes from 0x80 up would be
  // read as parts of sequences.
  options.set_encoding(RE2::Options::EncodingLatin1);
  // One leading character plus 2 to 49 more gives the length range 3 to 50.
  const RE2 pattern("^[A-Za-z0-9][A-Za-z0-9_-]{2,49}$", options);
  ASSERT_TRUE(pattern.ok());
  const auto expect_same = [&](const std::string& id) {
    EXPECT_EQ(ValidChainId(id), RE2::FullMatch(id, pattern)) << ::testing::PrintToString(id);
  };
  // Puts all 256 byte values in the first, middle and last place of a three-character text. The
  // counter is an int because an eight-bit one could never reach 256.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    expect_same(std::string(1, c) + "bc");
    expect_same(std::string("a") + c + "c");
    expect_same(std::string("ab") + c);
  }
  for (size_t n : {0, 1, 2, 3, 4, 49, 50, 51, 52, 100}) {
    expect_same(std::string(n, '7'));
    // For n = 0 the subtraction would wrap to a huge size, so the empty text is given directly.
    expect_same(n == 0 ? "" : "Z" + std::string(n - 1, '_'));
  }
  expect_same("abc\n");
  // Random texts, mostly of the admitted characters and around the length bounds.
  const std::string alphabet = std::string("azAZ09_-mM5.:@[`{/ \x7f\x80\xc3\xa9\xff\n") + '\0';
  std::mt19937 random(23);
  for (int i = 0; i < 20000 && !HasFailure(); ++i) {
    // About half the lengths are 0 to 7 and the rest 45 to 54, around the limits 3 and 50.
    const size_t length = random() % 2 ? random() % 8 : 45 + random() % 10;
    std::string id;
    for (size_t j = 0; j < length; ++j) {
      // The first 11 characters of the alphabet are admitted ones, and three draws in four take
      // from them alone. The others include neighbours of the ASCII ranges, such as '/' before '0'
      // and '[' after 'Z', where a wrong bound would show.
      id += random() % 4 ? alphabet[random() % 11] : alphabet[random() % alphabet.size()];
    }
    expect_same(id);
  }
}

}  // namespace
}  // namespace security::hybrid
