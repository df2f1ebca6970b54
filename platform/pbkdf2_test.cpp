/*
 * Compares the key derivation with published outputs and with OpenSSL's own PBKDF2. Two helpers
 * give both implementations the same parameters, so one table row can be run through each and the
 * results compared directly. A last test checks that zero iterations is refused.
 */
#include "platform/pbkdf2.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "platform/hex.h"

namespace platform {
namespace {

Bytes Derive(std::string_view passphrase, std::string_view salt, uint32_t iterations, size_t length) {
  Bytes key(length);
  Pbkdf2HmacSha256(AsBytes(passphrase), AsBytes(salt), iterations, key);
  return key;
}

Bytes OpenSsl(std::string_view passphrase, std::string_view salt, uint32_t iterations, size_t length) {
  Bytes key(length);
  // OpenSSL reports success as 1. The check is not fatal, because a function that returns a value
  // cannot use ASSERT.
  EXPECT_EQ(PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()),
                              reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                              static_cast<int>(iterations), EVP_sha256(), static_cast<int>(length), key.data()),
            1);
  return key;
}

TEST(Pbkdf2HmacSha256, MatchesPublishedVectors) {
  // Passphrase and salt are std::string, not C strings, because the last case has zero bytes
  // inside them that would otherwise end the text early.
  struct Case { std::string passphrase; std::string salt; uint32_t iterations; const char* key; };
  const Case cases[] = {
      // RFC 7914, section 11.
      {"passwd", "salt", 1,
       "55AC046E56E3089FEC1691C22544B605F94185216DDE0465E68B9D57C20DACBC49CA9CCCF179B645991664B39D77EF317C71B845B1E30BD5"
       "09112041D3A19783"},
      {"Password", "NaCl", 80000,
       "4DDCD8F60B98BE21830CEE5EF22701F9641A4418D04C0414AEFF08876B34AB56A1D425A1225833549ADB841B51C9B3176A272BDEBBA1D07"
       "8478F62B397F33C8D"},
      // The RFC 6070 inputs with SHA-256.
      {"password", "salt", 1, "1205F69EE4AEBD3490F61B430E276E20E17FA686271A966BE27850126D55BA99"},
      {"password", "salt", 2, "AE458BE07EF10BE9219F5FF625693BEB0DBF33B74A87587E4D4BC0884D64396D"},
      {"password", "salt", 4096, "C5EC3B6FB21F328E6545B78308D85C431FC0B797C1D5DAE43D09486688B65617"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "348C89DBCBD32B2F32D814B8116E84CF2B17347EBC1800181C4E2A1FB8DD53E1C635518C7DAC47E9"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, "89B69D0516F829893C696226650A8687"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passphrase);
    // Two hex digits stand for one byte, so the expected text also sets the length to derive: 128
    // digits ask for 64 bytes, 80 for 40 and 32 for 16. The last two end in a partly used digest.
    const size_t length = std::string_view(c.key).size() / 2;
    EXPECT_EQ(hex::EncodeUpper(Derive(c.passphrase, c.salt, c.iterations, length)), c.key);
  }
}

TEST(Pbkdf2HmacSha256, EqualsOpenSsl) {
  const std::string long_passphrase(1024, '\xa5');
  struct Case { std::string passphrase; std::string salt; uint32_t iterations; size_t length; };
  // The lengths surround the 32-byte digest: 1 and 31 cut the first block short, 33 needs a second
  // block for one byte, 64 fills two exactly, and 100 takes three blocks and 4 bytes of a fourth.
  // One iteration leaves the round loop unentered.
  const Case cases[] = {
      {"", "", 1, 32},
      {"", "0123456789abcdef", 1000, 32},
      {long_passphrase, "0123456789abcdef", 1000, 32},
      {std::string(64, 'k'), "s", 3, 32},   // key exactly one block: used as is
      {std::string(65, 'k'), "s", 3, 32},   // one byte longer: hashed first
      {"correct horse battery", std::string(200, 's'), 5, 1},
      {"correct horse battery", "salt", 5, 31},
      {"correct horse battery", "salt", 5, 33},
      {"correct horse battery", "salt", 5, 64},
      {"correct horse battery", "salt", 5, 100},
      {"twelve bytes", "0123456789abcdef", 600000, 32},
  };
  for (const auto& c : cases) {
    // Sizes identify a case better than the inputs, some of which are empty, very long or not
    // printable.
    SCOPED_TRACE(testing::Message() << c.passphrase.size() << " " << c.salt.size() << " " << c.iterations << " "
                                    << c.length);
    EXPECT_EQ(Derive(c.passphrase, c.salt, c.iterations, c.length),
              OpenSsl(c.passphrase, c.salt, c.iterations, c.length));
  }
}

TEST(Pbkdf2HmacSha256, RefusesZeroIterations) {
  Bytes key(32);
  // The fatal stop arrives as an exception here, so the test can observe it and the process goes
  // on.
  EXPECT_THROW(Pbkdf2HmacSha256({}, {}, 0, key), ProgramStop);
}

}  // namespace
}  // namespace platform
