/*
 * Checks the vault's sealing, parsing and rendering, and its write-once file function, against
 * exact bytes and error texts. Tests make a vault with Encrypt, split it with FieldsOf, put
 * changed fields back through VaultText, and compare the text DecryptError returns. Where a test
 * needs a known salt and nonce or a count of draws, a ScopedRandomSource routes encrypt's requests
 * to a scripted source; it is declared after that source, so it is destroyed first. The other
 * tests draw from the ordinary source.
 */
#include "operator/vault.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/aes_gcm.h"
#include "platform/base64.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/pbkdf2.h"
#include "platform/random.h"
#include "tests/support/temp_dir.h"

namespace vyrop {
namespace {

using platform::AsBytes;
using platform::AsText;
using platform::Bytes;

constexpr std::string_view kPassphrase = "correct horse battery staple";
const char kAuthFailed[] = "cipher: message authentication failed";

// Hands out 0, 1, 2, ... and counts how often it was asked.
class CountingRandom final : public platform::RandomSource {
 public:
  // The counter runs on from one call to the next, so the order of the draws shows in the output:
  // a 16-byte salt gets 0 to 15 and the 12-byte nonce after it 16 to 27. After 255 it wraps to 0.
  platform::Result<void> Fill(std::span<uint8_t> out) override {
    ++calls;
    for (auto& b : out) b = next++;
    return platform::Ok();
  }
  int calls = 0;
  uint8_t next = 0;
};

class FailingRandom final : public platform::RandomSource {
 public:
  platform::Result<void> Fill(std::span<uint8_t>) override { return platform::Error("getrandom: no entropy"); }
};

// A fixed pattern, so that two calls with one size give equal plaintexts. The step 131 is odd, so
// 256 successive bytes take every value once: 7, 138, 13 (269 - 256) and so on.
Bytes Envelope(size_t size = 4097) {
  Bytes envelope(size);
  for (size_t i = 0; i < size; ++i) envelope[i] = static_cast<uint8_t>(i * 131 + 7);
  return envelope;
}

// A failed encryption is recorded but does not stop the calling test, which goes on with an empty
// string.
std::string Encrypt(const Bytes& plaintext, std::string_view passphrase = kPassphrase) {
  auto vault = encrypt(plaintext, passphrase);
  EXPECT_TRUE(vault.has_value()) << vault.error().text();
  return vault ? std::string(AsText(*vault)) : std::string();
}

std::string DecryptError(std::string_view vault, std::string_view passphrase = kPassphrase) {
  auto opened = decrypt(AsBytes(vault), passphrase);
  EXPECT_FALSE(opened.has_value());
  // The marker matches none of the expected texts, so a vault that opens by mistake also fails the
  // caller's comparison and shows up by name.
  return opened ? std::string("<opened>") : opened.error().text();
}

// A vault text with the given field values, in the written form.
std::string VaultText(const std::string& version, const std::string& iterations, const std::string& salt,
                      const std::string& nonce, const std::string& ciphertext) {
  // The values go in unescaped. Version and iterations stand as bare JSON numbers, while the other
  // three are quoted; base64 characters need no escaping there. The layout must match
  // RenderVaultRecord byte for byte, since WritesTheKnownForm compares whole texts.
  return "{\n  \"version\": " + version + ",\n  \"iterations\": " + iterations + ",\n  \"salt\": \"" + salt +
         "\",\n  \"nonce\": \"" + nonce + "\",\n  \"ciphertext\": \"" + ciphertext + "\"\n}";
}

struct Fields {
  std::string salt, nonce, ciphertext;
};

// Reads the vault as a generic JSON value rather than through OpenVaultRecord, so the tests do not
// lean on the parser they check. A field that is absent comes back as an empty string.
Fields FieldsOf(const std::string& vault) {
  platform::json::Value value;
  EXPECT_TRUE(platform::json::DecodeWhole(vault, &value));
  auto text = [&](const char* key) {
    const auto* field = value.Find(key);
    return field ? field->text : std::string();
  };
  return {text("salt"), text("nonce"), text("ciphertext")};
}

// Pins only the length and the printable ASCII range. A changed letter is caught by
// WritesTheKnownForm, because the GCM tag covers this text.
TEST(Vault, HasTheFrozenAssociatedData) {
  EXPECT_EQ(VaultAssociatedData.size(), 31u);
  for (char c : VaultAssociatedData) EXPECT_TRUE(c >= 0x20 && c < 0x7f);
}

TEST(Vault, WritesTheKnownForm) {
  // Salt 00..0f and nonce 10..1b; the ciphertext was computed independently of this code.
  CountingRandom random;
  const platform::ScopedRandomSource scoped(random);
  const std::string vault = Encrypt(platform::ToBytes("vyrop test envelope"));
  // The one comparison fixes the layout, the iteration count, the associated data and the order of
  // the draws together. The 19 plaintext bytes and the 16-byte tag make 35, which base64 writes as
  // 48 characters ending in a single "=".
  EXPECT_EQ(vault, VaultText("1", "600000", "AAECAwQFBgcICQoLDA0ODw==", "EBESExQVFhcYGRob",
                             "emsPqmDf3BK4zrmtooURln5I/yWD0z3hvbG7gmkqN9W0cTM="));
  EXPECT_EQ(random.calls, 2);  // salt, then nonce
}

TEST(Vault, RoundTripsAnEnvelopeInExactly5615Bytes) {
  const Bytes envelope = Envelope();
  const std::string vault = Encrypt(envelope);
  // 4097 bytes and the 16-byte tag are 4113, or 1371 groups of three, hence 5484 characters
  // without padding. With 24 for the salt, 16 for the nonce and 91 for the braces, keys, numbers
  // and line breaks that is 5615.
  EXPECT_EQ(vault.size(), 5615u);
  EXPECT_EQ(vault.rfind("{\n  \"version\": 1,\n  \"iterations\": 600000,\n  \"salt\": \"", 0), 0u);
  EXPECT_EQ(vault.back(), '}');
  const Fields fields = FieldsOf(vault);
  EXPECT_EQ(fields.salt.size(), 24u);
  EXPECT_EQ(fields.nonce.size(), 16u);
  EXPECT_EQ(fields.ciphertext.size(), 5484u);

  auto opened = decrypt(AsBytes(vault), kPassphrase);
  ASSERT_TRUE(opened.has_value()) << opened.error().text();
  EXPECT_EQ(*opened, envelope);
}

// The plaintext and passphrase are the same both times, so the differences can come only from the
// fresh salt and nonce.
TEST(Vault, TwoEncryptionsShareNothing) {
  const Bytes envelope = Envelope();
  const Fields a = FieldsOf(Encrypt(envelope));
  const Fields b = FieldsOf(Encrypt(envelope));
  EXPECT_NE(a.salt, b.salt);
  EXPECT_NE(a.nonce, b.nonce);
  EXPECT_NE(a.ciphertext, b.ciphertext);
}

// The limits count bytes, not characters: four euro signs pass with 12 bytes, three fail with 9.
// Both ends of the range are tried together with their neighbours 11 and 1025.
TEST(Vault, BoundsThePassphraseInBytesBeforeDrawingRandomBytes) {
  struct Case { std::string passphrase; bool accepted; };
  const Case cases[] = {
      {std::string(11, 'p'), false},
      {std::string(12, 'p'), true},
      {"\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", true},  // four three-byte characters
      {"\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", false},            // three of them: 9 bytes
      {std::string(1024, 'p'), true},
      {std::string(1025, 'p'), false},
      {"", false},
  };
  const Bytes envelope = Envelope(64);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passphrase.size());
    CountingRandom random;
    const platform::ScopedRandomSource scoped(random);
    auto vault = encrypt(envelope, c.passphrase);
    if (!c.accepted) {
      ASSERT_FALSE(vault.has_value());
      // The literal is split after the dash because a hex escape takes in every hex digit that
      // follows, and the "1" of "1024" would become part of it.
      EXPECT_EQ(vault.error().text(), "passphrase must contain 12\xe2\x80\x93" "1024 bytes");
      // A refused passphrase must cost no random bytes, so the check has to come before the salt
      // is drawn.
      EXPECT_EQ(random.calls, 0);
      continue;
    }
    ASSERT_TRUE(vault.has_value()) << vault.error().text();
    auto opened = decrypt(*vault, c.passphrase);
    ASSERT_TRUE(opened.has_value()) << opened.error().text();
    EXPECT_EQ(*opened, envelope);
  }
}

TEST(Vault, TakesOnlyFaithfulTextWithoutNulAsAPassphrase) {
  // Each refused one has a twin that derives the same key: U+FFFD for every invalid byte, and HMAC's
  // zero padding for trailing NULs.
  struct Case {
    const char* why;
    std::string passphrase;
    // Tells genuine U+FFFD characters from those a reader put in place of invalid bytes. The bytes
    // are identical, so only this flag can separate the two rows that hold them.
    bool read_with_replacements;
    std::string error;  // "" when accepted
  };
  const std::string text_error = "passphrase must be UTF-8 text without U+0000";
  const std::string length_error = "passphrase must contain 12\xe2\x80\x93" "1024 bytes";
  // Every row has between 12 and 1024 bytes, so the length check passes and the outcome depends on
  // the text check alone.
  const Case cases[] = {
      {"ASCII", "aaaaaaaaaaaa", false, ""},
      {"text beyond ASCII", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x94\x91 \xe2\x80\x93 ok", false, ""},
      {"U+FFFD itself", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", false, ""},
      {"the same, but read from invalid bytes", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", true,
       text_error},
      {"twelve NULs", std::string(12, '\0'), false, text_error},
      {"a trailing NUL", std::string("aaaaaaaaaaaa\0", 13), false, text_error},
      {"a NUL inside", std::string("aaaaaa\0aaaaaa", 13), false, text_error},
      {"Latin-1 bytes", std::string(12, '\xe9'), false, text_error},
      {"an overlong slash", "\xc0\xaf" + std::string(12, 'a'), false, text_error},
      {"an encoded surrogate", "\xed\xa0\x80" + std::string(12, 'a'), false, text_error},
      {"a cut sequence at the end", std::string(12, 'a') + "\xe2\x82", false, text_error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(IsPassphraseText(c.passphrase, c.read_with_replacements), c.error.empty());
    auto checked = CheckNewPassphrase(c.passphrase, c.read_with_replacements);
    EXPECT_EQ(checked ? "" : checked.error().text(), c.error);
    // encrypt takes no such flag. It would see plain U+FFFD characters, which are valid UTF-8, and
    // accept them.
    if (c.read_with_replacements) continue;
    // encrypt applies the same checks to the bytes it is given, before any random bytes are drawn.
    CountingRandom random;
    const platform::ScopedRandomSource scoped(random);
    auto vault = encrypt(Envelope(64), c.passphrase);
    EXPECT_EQ(vault ? "" : vault.error().text(), c.error);
    if (!vault) {
      EXPECT_EQ(random.calls, 0);
    }
  }
  // The length is checked first.
  EXPECT_EQ(CheckNewPassphrase(std::string(3, '\0')).error().text(), length_error);
}

TEST(Vault, PassesARandomSourceFailureOn) {
  FailingRandom random;
  const platform::ScopedRandomSource scoped(random);
  auto vault = encrypt(Envelope(), kPassphrase);
  ASSERT_FALSE(vault.has_value());
  // The source's own text must arrive unchanged, with nothing put before it.
  EXPECT_EQ(vault.error().text(), "getrandom: no entropy");
}

// A wrong passphrase, a changed field and a ciphertext too short for a tag must all read the same,
// so the message does not tell which of them happened.
TEST(Vault, RefusesEveryAlteration) {
  const std::string vault = Encrypt(Envelope(100));
  const Fields f = FieldsOf(vault);
  // Flips the lowest bit of one decoded byte and encodes again. The length stays the same, so an
  // altered salt or nonce still passes the size checks and the failure comes from the tag.
  auto alter = [](const std::string& b64, size_t index) {
    Bytes bytes = *platform::base64::Decode(b64);
    bytes[index] ^= 0x01;
    return platform::base64::Encode(bytes);
  };
  // The same envelope sealed with the right key and nonce but other associated data.
  Bytes salt = *platform::base64::Decode(f.salt);
  Bytes nonce = *platform::base64::Decode(f.nonce);
  std::array<uint8_t, 32> key;
  // The passphrase, salt and iteration count must be those of the vault. With any other key the
  // case would fail because of the key and prove nothing about the associated data.
  platform::Pbkdf2HmacSha256(AsBytes(kPassphrase), salt, 600000, key);
  // This text has the same 31 bytes as the real one except for a single digit, so the contents are
  // tested and not just the length.
  auto other_ad = platform::AesGcmSeal(key, platform::AesGcmNonce(nonce.data(), 12), Envelope(100),
                                       AsBytes("vyrop operator vault v2 aes-gcm"));
  ASSERT_TRUE(other_ad.has_value());

  struct Case { const char* why; std::string vault; std::string passphrase; };
  // The 100 plaintext bytes are sealed into 116: index 5 falls in the ciphertext and index 115 is
  // the last byte of the tag. Index 11 is the last nonce byte. "AAAA" decodes to three bytes,
  // fewer than the 16 of a tag.
  const Case cases[] = {
      {"wrong passphrase", vault, "correct horse battery stapler"},
      {"salt altered", VaultText("1", "600000", alter(f.salt, 0), f.nonce, f.ciphertext), std::string(kPassphrase)},
      {"nonce altered", VaultText("1", "600000", f.salt, alter(f.nonce, 11), f.ciphertext), std::string(kPassphrase)},
      {"ciphertext altered", VaultText("1", "600000", f.salt, f.nonce, alter(f.ciphertext, 5)),
       std::string(kPassphrase)},
      {"tag altered", VaultText("1", "600000", f.salt, f.nonce, alter(f.ciphertext, 115)), std::string(kPassphrase)},
      {"other associated data", VaultText("1", "600000", f.salt, f.nonce, platform::base64::Encode(*other_ad)),
       std::string(kPassphrase)},
      {"ciphertext shorter than a tag", VaultText("1", "600000", f.salt, f.nonce, "AAAA"), std::string(kPassphrase)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(DecryptError(c.vault, c.passphrase), kAuthFailed);
  }
}

// Rows with two defects fix the order of the checks: size, JSON, version and iterations, salt,
// nonce, ciphertext. An earlier check must win even when later fields are bad too.
TEST(Vault, ChecksInOrderWithExactTexts) {
  const std::string vault = Encrypt(Envelope(100));
  const Fields f = FieldsOf(vault);
  // One byte too few for the salt and one too many for the nonce. Both are valid base64, so only
  // the length check can refuse them.
  const std::string salt15 = platform::base64::Encode(Bytes(15, 1));
  const std::string nonce13 = platform::base64::Encode(Bytes(13, 1));
  std::string unpadded_salt = f.salt;
  unpadded_salt.resize(22);  // 16 bytes are 22 characters and "=="

  struct Case { const char* why; std::string vault; std::string error; };
  // For salt and nonce, bad base64 and a wrong length share one text, while a bad ciphertext keeps
  // the decoder's own error. "AAAAAA" fails at byte 4, where its unfinished second group starts.
  const Case cases[] = {
      {"over 20000 bytes, though valid", vault + std::string(20001 - vault.size(), ' '), "oversized operator vault"},
      {"over 20000 bytes, not even JSON", std::string(20001, 'x'), "oversized operator vault"},
      {"version 2", VaultText("2", "600000", f.salt, f.nonce, f.ciphertext), "unsupported operator vault"},
      {"version 0", VaultText("0", "600000", f.salt, f.nonce, f.ciphertext), "unsupported operator vault"},
      {"iterations 600001", VaultText("1", "600001", f.salt, f.nonce, f.ciphertext), "unsupported operator vault"},
      {"iterations 1", VaultText("1", "1", f.salt, f.nonce, f.ciphertext), "unsupported operator vault"},
      {"no fields at all", "{}", "unsupported operator vault"},
      {"null", "null", "unsupported operator vault"},
      {"unsupported before a bad salt", VaultText("2", "600000", "!", "!", "!"), "unsupported operator vault"},
      {"salt of 15 bytes", VaultText("1", "600000", salt15, f.nonce, f.ciphertext), "invalid vault salt"},
      {"unpadded salt", VaultText("1", "600000", unpadded_salt, f.nonce, f.ciphertext), "invalid vault salt"},
      {"salt not base64", VaultText("1", "600000", "!!!!", f.nonce, f.ciphertext), "invalid vault salt"},
      {"salt missing", VaultText("1", "600000", "", f.nonce, f.ciphertext), "invalid vault salt"},
      {"bad salt before a bad nonce", VaultText("1", "600000", "", "", f.ciphertext), "invalid vault salt"},
      {"nonce of 13 bytes", VaultText("1", "600000", f.salt, nonce13, f.ciphertext), "invalid vault nonce"},
      {"nonce not base64", VaultText("1", "600000", f.salt, "AAAAAAAAAAAAAAA*", f.ciphertext), "invalid vault nonce"},
      {"bad nonce before a bad ciphertext", VaultText("1", "600000", f.salt, "", "!"), "invalid vault nonce"},
      {"ciphertext not base64", VaultText("1", "600000", f.salt, f.nonce, "AAAA!AAA"),
       "illegal base64 data at input byte 4"},
      {"ciphertext unpadded", VaultText("1", "600000", f.salt, f.nonce, "AAAAAA"), "illegal base64 data at input byte 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(DecryptError(c.vault), c.error);
  }
}

TEST(Vault, OpensTheRecordWithoutDerivingAKey) {
  CountingRandom random;
  const platform::ScopedRandomSource scoped(random);
  const std::string vault = Encrypt(platform::ToBytes("vyrop test envelope"));
  auto record = OpenVaultRecord(AsBytes(vault));
  ASSERT_TRUE(record.has_value()) << record.error().text();
  EXPECT_EQ(record->salt, Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(record->nonce, Bytes({16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}));
  // The sealed part is the 19-byte plaintext's ciphertext with the tag behind it.
  EXPECT_EQ(record->sealed.size(), 19u + platform::kAesGcmTagSize);
  // Parsing and rendering are inverse for a text that encrypt wrote, down to the white space.
  EXPECT_EQ(AsText(RenderVaultRecord(*record)), vault);

  const Fields f = FieldsOf(vault);
  auto refused = OpenVaultRecord(AsBytes(VaultText("1", "600001", f.salt, f.nonce, f.ciphertext)));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "unsupported operator vault");
}

// The expected text is taken from the reader itself, run on the same input, so the test holds
// whatever wording the reader uses.
TEST(Vault, PassesTheReadersErrorOn) {
  const std::string vault = Encrypt(Envelope(100));
  const std::string inputs[] = {
      "",
      "{",
      vault + "x",
      vault + " {}",
      "[]",
      R"({"version": "1"})",
      R"({"version": 1.0})",
      vault.substr(0, vault.size() - 1),
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.substr(0, 40));
    platform::json::Value ignored;
    int64_t version = 0;
    std::string text;
    // The value types matter here: integers for the first two keys and strings for the rest make
    // the reader refuse "1" and 1.0 as a version. Sharing targets between keys does no harm, as
    // only the error is looked at.
    const platform::json::Record record{{{"version", &version}, {"iterations", &version}, {"salt", &text},
                                         {"nonce", &text}, {"ciphertext", &text}}};
    auto expected = platform::json::DecodeWhole(input, &record);
    ASSERT_FALSE(expected.has_value());
    EXPECT_EQ(DecryptError(input), expected.error().text());
  }
}

// Reading is looser than writing: white space after the object, unknown keys and keys in other
// letter case are all accepted.
TEST(Vault, OpensWhatTheFormAllows) {
  const Bytes envelope = Envelope(100);
  const std::string vault = Encrypt(envelope);
  const Fields f = FieldsOf(vault);
  // Fills up to the limit itself. One byte more is refused in ChecksInOrderWithExactTexts.
  std::string padded = vault + std::string(20000 - vault.size(), '\n');
  // substr(1) drops the vault's opening brace, so the text before it can supply its own brace and
  // a leading key. In the last row the version reads 7 and then 1, and 1 is kept.
  const std::string cases[] = {
      padded,  // exactly 20000 bytes
      "{\"extra\": [1, 2], " + vault.substr(1),
      "{\"VERSION\": 1, \"Iterations\": 600000, \"SALT\": \"" + f.salt + "\", \"nOnce\": \"" + f.nonce +
          "\", \"ciphertext\": \"" + f.ciphertext + "\"}",
      "{\"version\": 7, " + vault.substr(1),  // the last of a repeated key counts
  };
  ASSERT_EQ(padded.size(), 20000u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.substr(0, 40));
    auto opened = decrypt(AsBytes(c), kPassphrase);
    ASSERT_TRUE(opened.has_value()) << opened.error().text();
    EXPECT_EQ(*opened, envelope);
  }
}

TEST(Exclusive, WritesOnceAndNeverOverwrites) {
  const tests::support::TempDir dir;
  const std::string path = dir / "operator.vault.json";
  ASSERT_TRUE(exclusive(path, AsBytes("first")));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask leaves out the file type bits that st_mode also carries. The owner may read and
  // write, and nobody else has access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto again = exclusive(path, AsBytes("second"));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), "open " + path + ": file exists");
  std::ifstream in(path);
  // The refused second write must leave the first contents whole, neither truncated nor appended
  // to.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first");
}

}  // namespace
}  // namespace vyrop
