/*
 * Exercises address text in both directions: rendering under role prefixes, caching, parsing with
 * its order of refusals, and the JSON, YAML and format forms. Most cases use the 32 bytes 0 to 31
 * and their known account text. Expected errors are compared as full texts, so wording and
 * wrapping are part of what is fixed here. The tests share the process-wide configuration and
 * caches, and they rely on the default prefixes being in force.
 */
#include "sdk/types/address.h"

#include <gtest/gtest.h>

#include "sdk/types/bech32/bech32.h"
#include "sdk/types/bech32_codec.h"
#include "sdk/types/config.h"
#include "sdk/types/errors/errors.h"

namespace sdk::types {
namespace {

// Counts up from `start`; the cast wraps past 255, so long sequences repeat.
platform::Bytes Sequence(size_t n, uint8_t start = 0) {
  platform::Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(start + i);
  return out;
}

// Dereferences the result unchecked, so it suits only inputs the encoder accepts.
std::string Encoded(std::string_view prefix, const platform::Bytes& bytes) {
  return *bech32::ConvertAndEncode(prefix, bytes);
}

// The account text of Sequence(32), written out so that the encoder is not tested only against
// itself.
const std::string kSeq32 = "cosmos1qqqsyqcyq5rqwzqfpg9scrgwpugpzysnzs23v9ccrydpk8qarc0sxaggsw";

TEST(AddressConfig, Defaults) {
  const Config& config = GetConfig();
  // Both calls must give the same object, since the code under test reads the configuration afresh
  // each time.
  EXPECT_EQ(&config, &GetConfig());
  EXPECT_EQ(config.GetBech32AccountAddrPrefix(), "cosmos");
  EXPECT_EQ(config.GetBech32ValidatorAddrPrefix(), "cosmosvaloper");
  EXPECT_EQ(config.GetBech32ConsensusAddrPrefix(), "cosmosvalcons");
  EXPECT_EQ(config.GetBech32AccountPubPrefix(), "cosmospub");
  EXPECT_EQ(config.GetBech32ValidatorPubPrefix(), "cosmosvaloperpub");
  EXPECT_EQ(config.GetBech32ConsensusPubPrefix(), "cosmosvalconspub");
  EXPECT_EQ(config.GetPurpose(), 44u);
  EXPECT_EQ(config.GetCoinType(), 118u);
  EXPECT_EQ(config.GetFullBIP44Path(), "m/44'/118'/0'/0/0");
  // With no verifier set, the built-in length rule applies, which the refusals in later tests
  // depend on.
  EXPECT_FALSE(config.GetAddressVerifier());
}

TEST(AddressText, RendersUnderTheRolePrefix) {
  EXPECT_EQ(AccAddress().String(), "");
  EXPECT_EQ(ValAddress().String(), "");
  EXPECT_EQ(AccAddress(platform::Bytes(20, 0)).String(), "cosmos1qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqnrql8a");
  EXPECT_EQ(AccAddress(Sequence(32)).String(), kSeq32);
  // 32 bytes are 256 bits, which take 52 five-bit characters. With the 6-letter prefix, the
  // separator and 6 checksum characters that makes 65. The 13-letter validator prefix gives 72,
  // and 20 bytes give 6 + 1 + 32 + 6 = 45.
  EXPECT_EQ(AccAddress(Sequence(32)).String().size(), 65u);
  EXPECT_EQ(ValAddress(Sequence(32)).String().size(), 72u);
  EXPECT_EQ(ValAddress(Sequence(32)).String(), Encoded("cosmosvaloper", Sequence(32)));
  EXPECT_EQ(AccAddress(Sequence(20)).String().size(), 45u);
}

// Needs EnableAddressCaching() to have run earlier in the process, because rendering fills the
// cache only after that.
TEST(AddressText, CachesTextsAndDropsTheLeastRecentlyUsed) {
  EXPECT_FALSE(AccAddressTextCached({})) << "an empty address never reaches the cache";
  const AccAddress first(Sequence(32, 100));
  const std::string text = first.String();
  EXPECT_TRUE(AccAddressTextCached(first.Bytes()));
  EXPECT_EQ(first.String(), text);
  // Adds as many distinct addresses as the account cache holds, which pushes out the first one.
  // The counter stays below 65536, so the two lowest bytes already make each key unique, and byte
  // 3 is 10 here against 103 in `first`, so none of them matches it.
  for (uint32_t i = 0; i < 60000; ++i) {
    platform::Bytes other = Sequence(32, 7);
    other[0] = static_cast<uint8_t>(i);
    other[1] = static_cast<uint8_t>(i >> 8);
    other[2] = static_cast<uint8_t>(i >> 16);
    AccAddress(other).String();
  }
  EXPECT_FALSE(AccAddressTextCached(first.Bytes()));
  // Eviction must not change the result: the text is rendered again and goes back into the cache.
  EXPECT_EQ(first.String(), text);
  EXPECT_TRUE(AccAddressTextCached(first.Bytes()));
}

TEST(AccAddressFromBech32, ParsesAndRefusesInOrder) {
  // Bech32 accepts a text wholly in upper case and decodes it to the same bytes, but refuses a mix
  // such as "cosMos".
  std::string upper = kSeq32;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string mixed = kSeq32;
  mixed[3] = 'M';
  struct Case { std::string text; const char* error; };
  // Rows follow the order of the checks: blank, decoding, prefix, format. "cosmos1550dq7" is a
  // prefix, the separator and six checksum characters, so it decodes to zero bytes. The 256-byte
  // address encodes to 423 characters, short enough for the decoder, so the format rule is what
  // refuses it.
  const Case cases[] = {
      {kSeq32, nullptr},
      {upper, nullptr},
      {"", "empty address string is not allowed"},
      {" \t\n", "empty address string is not allowed"},
      {"\u00a0\u3000", "empty address string is not allowed"},
      {mixed, "decoding bech32 failed: string not all lowercase or all uppercase"},
      {" " + kSeq32, "decoding bech32 failed: invalid character in string: ' '"},
      {std::string(1024, 'q'), "decoding bech32 failed: invalid bech32 string length 1024"},
      {Encoded("cosmosvaloper", Sequence(32)), "invalid Bech32 prefix; expected cosmos, got cosmosvaloper"},
      {"cosmos1550dq7", "addresses cannot be empty: unknown address"},
      {Encoded("cosmos", platform::Bytes(256, 1)), "address max length is 255, got 256: unknown address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto addr = AccAddressFromBech32(c.text);
    if (!c.error) {
      ASSERT_TRUE(addr.has_value()) << addr.error().text();
      EXPECT_EQ(addr->Bytes(), Sequence(32));
      continue;
    }
    ASSERT_FALSE(addr.has_value());
    EXPECT_EQ(addr.error().text(), c.error);
  }
  // Overlong encodings of U+00A0 and U+0085 are invalid bytes, not white space.
  for (const char* overlong : {"\xe0\x82\xa0", "\xe0\x82\x85"}) {
    // A lenient decoder would read these bytes as the two spaces and report a blank text, so only
    // the absence of that message is checked.
    const auto addr = AccAddressFromBech32(overlong);
    ASSERT_FALSE(addr.has_value());
    EXPECT_NE(addr.error().text(), "empty address string is not allowed");
  }
  // The sentinel must stay recognisable through the wrapping, not just in the text.
  EXPECT_TRUE(errors::Is(AccAddressFromBech32("cosmos1550dq7").error(), errors::ErrUnknownAddress));
  EXPECT_FALSE(AccAddressFromBech32("").error().kind()) << "the empty text is a plain error";
}

// Called directly, the empty text has its own message; through AccAddressFromBech32 the blank
// check answers first.
TEST(GetFromBech32, EmptyTextAndPrefix) {
  EXPECT_EQ(GetFromBech32("", "cosmos").error().text(),
            "decoding Bech32 address failed: must provide a non empty address");
  EXPECT_EQ(*GetFromBech32(kSeq32, "cosmos"), Sequence(32));
  EXPECT_EQ(GetFromBech32(kSeq32, "cosmosvaloper").error().text(),
            "invalid Bech32 prefix; expected cosmosvaloper, got cosmos");
}

TEST(VerifyAddressFormat, BoundsTheLength) {
  // Both ends of the range are allowed: 1 and 255 pass, 0 and 256 fail.
  EXPECT_TRUE(VerifyAddressFormat(platform::Bytes(1)).has_value());
  EXPECT_TRUE(VerifyAddressFormat(platform::Bytes(255)).has_value());
  const auto empty = VerifyAddressFormat({});
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().text(), "addresses cannot be empty: unknown address");
  EXPECT_TRUE(errors::Is(empty.error(), errors::ErrUnknownAddress));
  EXPECT_EQ(VerifyAddressFormat(platform::Bytes(256)).error().text(),
            "address max length is 255, got 256: unknown address");
}

TEST(Bech32Codec, ConvertsUnderItsPrefix) {
  const Bech32Codec account("cosmos");
  const Bech32Codec validator("cosmosvaloper");
  // Unlike AccAddress::String(), which gives "" for no bytes, the codec encodes them to a text
  // that its own StringToBytes refuses.
  EXPECT_EQ(*account.BytesToString({}), "cosmos1550dq7");
  EXPECT_EQ(*account.BytesToString(Sequence(32)), kSeq32);
  EXPECT_EQ(*account.StringToBytes(kSeq32), Sequence(32));

  // Holds the codec by reference, so both codecs must outlive the table.
  struct Case { const Bech32Codec& codec; std::string text; const char* error; };
  const Case cases[] = {
      {account, "  ", "empty address string is not allowed"},
      {account, " " + kSeq32, "decoding bech32 failed: invalid character in string: ' '"},
      {validator, kSeq32, "hrp does not match bech32 prefix: expected 'cosmosvaloper' got 'cosmos': internal logic error"},
      {account, "cosmos1550dq7", "addresses cannot be empty: unknown address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto bytes = c.codec.StringToBytes(c.text);
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error().text(), c.error);
  }
  // A wrong prefix is a wrapped logic error here, with a different message from the one
  // GetFromBech32 gives.
  EXPECT_TRUE(errors::Is(validator.StringToBytes(kSeq32).error(), errors::ErrLogic));
}

TEST(AccAddress, JsonAndYamlForms) {
  const AccAddress addr(Sequence(32));
  EXPECT_EQ(addr.MarshalJSON(), "\"" + kSeq32 + "\"");
  EXPECT_EQ(AccAddress().MarshalJSON(), "\"\"");
  EXPECT_EQ(addr.MarshalYAML(), kSeq32);

  // `empty` matters only for rows without an error; it selects the expected bytes.
  struct Case { std::string data; bool yaml; const char* error; bool empty; };
  const Case cases[] = {
      {"\"" + kSeq32 + "\"", false, nullptr, false},
      {"\"\"", false, nullptr, true},
      {"\"cosmos1550dq7\"", false, "addresses cannot be empty: unknown address", false},
      {kSeq32, true, nullptr, false},
      {"''", true, nullptr, true},
      {"cosmos1550dq7", true, "addresses cannot be empty: unknown address", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    // Starts with a byte in place, so the empty-text rows prove that the old content is cleared
    // and not merely left empty.
    AccAddress out(platform::Bytes{9});
    const auto result = c.yaml ? out.UnmarshalYAML(c.data) : out.UnmarshalJSON(c.data);
    if (c.error) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().text(), c.error);
      continue;
    }
    ASSERT_TRUE(result.has_value()) << result.error().text();
    EXPECT_EQ(out.Bytes(), c.empty ? platform::Bytes{} : Sequence(32));
  }
  AccAddress out;
  EXPECT_FALSE(out.UnmarshalJSON("5").has_value()) << "not a JSON string";
  EXPECT_FALSE(out.UnmarshalJSON("\"a\" x").has_value()) << "trailing input";
  // A sequence makes the YAML conversion throw; the caller must see an error result, not the
  // exception.
  EXPECT_FALSE(out.UnmarshalYAML("[a, b]").has_value()) << "not a scalar";
}

TEST(AccAddress, FormatEqualsAndMarshal) {
  const AccAddress addr(platform::Bytes{0x0a, 0xff});
  EXPECT_EQ(addr.Format('s'), addr.String());
  EXPECT_EQ(addr.Format('X'), "0AFF");
  // 'v' has no case of its own and falls to the same upper-case hex as 'X'.
  EXPECT_EQ(addr.Format('v'), "0AFF");
  EXPECT_EQ(addr.Format('p').rfind("0x", 0), 0u);
  EXPECT_EQ(AccAddress().Format('p'), "0x0");

  EXPECT_TRUE(AccAddress().Equals(AccAddress()));
  EXPECT_TRUE(addr.Equals(AccAddress(platform::Bytes{0x0a, 0xff})));
  EXPECT_FALSE(addr.Equals(AccAddress()));

  AccAddress copy;
  copy.Unmarshal(addr.Marshal());
  EXPECT_EQ(copy, addr);
}

}  // namespace
}  // namespace sdk::types
