/*
 * Checks the four outside forms of a byte string: hexadecimal text, JSON, fmt output and protobuf
 * bytes, including which error a bad JSON value reports.
 */
#include "consensus/libs/bytes/hex_bytes.h"

#include <gtest/gtest.h>

namespace consensus::libs::bytes {
namespace {

using platform::AsBytes;
using platform::Bytes;

TEST(HexBytes, WritesUpperCase) {
  const HexBytes value(Bytes{0x0a, 0xff});
  EXPECT_EQ(value.String(), "0AFF");
  EXPECT_EQ(value.MarshalJSON(), "\"0AFF\"");
  EXPECT_EQ(HexBytes().String(), "");
  EXPECT_EQ(HexBytes().MarshalJSON(), "\"\"");
}

TEST(HexBytes, ReadsEitherCase) {
  for (const char* json : {"\"0aff\"", "\"0AFF\"", "\"0aFf\""}) {
    HexBytes value;
    ASSERT_TRUE(value.UnmarshalJSON(AsBytes(json)).has_value()) << json;
    EXPECT_EQ(value.Bytes(), (Bytes{0x0a, 0xff})) << json;
  }
  // Starts with a byte so that the check shows an empty JSON string replacing the old value.
  HexBytes empty(Bytes{1});
  ASSERT_TRUE(empty.UnmarshalJSON(AsBytes("\"\"")).has_value());
  EXPECT_TRUE(empty.empty());
}

TEST(HexBytes, RefusesWhatIsNotAHexString) {
  struct Case {
    const char* json;
    const char* error;
  };
  // The first four rows fail the quote check and report the raw input; a single quote is too short
  // to be a pair. The others pass it and carry the decoder's own error.
  const Case cases[] = {
      {"null", "invalid hex string: null"},
      {"12", "invalid hex string: 12"},
      {"\"", "invalid hex string: \""},
      {"", "invalid hex string: "},
      {"\"abc\"", "encoding/hex: odd length hex string"},
      {"\"zz\"", "encoding/hex: invalid byte: U+007A 'z'"},
      // Escapes are not resolved before decoding.
      {"\"\\u0041\"", "encoding/hex: invalid byte: U+005C '\\'"},
  };
  for (const auto& c : cases) {
    HexBytes value(Bytes{7});
    auto result = value.UnmarshalJSON(AsBytes(c.json));
    ASSERT_FALSE(result.has_value()) << c.json;
    EXPECT_EQ(result.error().text(), c.error);
    EXPECT_EQ(value.Bytes(), Bytes{7}) << "a failed read leaves the value alone";
  }
}

TEST(HexBytes, FormatsAsItsTextWhateverTheSpec) {
  const HexBytes value(Bytes{0xab, 0x01});
  EXPECT_EQ(fmt::format("{}", value), "AB01");
  // A width of 10 adds no padding to the four digits.
  EXPECT_EQ(fmt::format("{:>10}", value), "AB01");
  EXPECT_EQ(fmt::format("{:x}", value), "AB01");
  // Both sides must use the same object, since a copy would have its own storage and address.
  EXPECT_EQ(fmt::format("{:p}", value), fmt::format("{}", fmt::ptr(value.Bytes().data())));
}

TEST(HexBytes, ProtobufFormIsTheBytes) {
  HexBytes value;
  value.Unmarshal(Bytes{1, 2, 3});
  EXPECT_EQ(value.Marshal(), (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace consensus::libs::bytes
