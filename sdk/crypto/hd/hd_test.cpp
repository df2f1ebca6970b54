/*
 * Checks the path's text, numbers and legacy JSON against fixed expectations, then the bcrypt
 * alphabet check with good and bad alphabets. Program stops are caught by a test macro that also
 * compares the message.
 */
#include "sdk/crypto/hd/hd.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

#include "sdk/codec/legacy_amino.h"
#include "sdk/crypto/hd/bcrypt_encoding.h"
#include "tests/support/program_stop.h"

namespace sdk::crypto::hd {
namespace {

// The largest value a path number can hold. It lies above 2^31, so it shows that numbers in the
// hardened range pass through unchanged.
constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();

TEST(BIP44Params, TextAndPath) {
  struct Case {
    BIP44Params path;
    const char* text;
    std::array<uint32_t, 5> numbers;
  };
  const Case cases[] = {
      {{44, 118, 0, false, 0}, "m/44'/118'/0'/0/0", {44, 118, 0, 0, 0}},
      {{44, 118, 0, true, 7}, "m/44'/118'/0'/1/7", {44, 118, 0, 1, 7}},
      {{kMax, kMax, kMax, true, kMax}, "m/4294967295'/4294967295'/4294967295'/1/4294967295", {kMax, kMax, kMax, 1, kMax}},
      {{}, "m/0'/0'/0'/0/0", {0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.path.String(), c.text);
    EXPECT_EQ(c.path.DerivationPath(), c.numbers);
  }
}

TEST(BIP44Params, LegacyJSONLeavesZeroFieldsOut) {
  const codec::LegacyAmino cdc;
  // Account, change and address index are zero or false here and disappear; the next case sets all
  // five fields and all five are written.
  EXPECT_EQ(platform::ToString(cdc.MustMarshalJSON(BIP44Params(44, 118, 0, false, 0))), R"({"purpose":44,"coin_type":118})");
  EXPECT_EQ(platform::ToString(cdc.MustMarshalJSON(BIP44Params(44, 118, 2, true, 7))),
            R"({"purpose":44,"coin_type":118,"account":2,"change":true,"address_index":7})");
}

TEST(BcryptEncoding, AlphabetCheck) {
  EXPECT_EQ(kBcryptAlphabet.size(), 64u);
  CheckEncodingAlphabet(kBcryptAlphabet);
  BuildBcryptEncoding();  // already built at start-up: nothing happens again
  EXPECT_PROGRAM_STOP(CheckEncodingAlphabet("./AB\nCD"), "encoding alphabet contains newline character");
  EXPECT_PROGRAM_STOP(CheckEncodingAlphabet("./AB\rCD"), "encoding alphabet contains newline character");
  // The second "A", at index 5, is the duplicate; the five symbols before it pass.
  EXPECT_PROGRAM_STOP(CheckEncodingAlphabet("./ABCA"), "encoding alphabet includes duplicate symbols");
  // The first fault met decides.
  EXPECT_PROGRAM_STOP(CheckEncodingAlphabet("AA\n"), "encoding alphabet includes duplicate symbols");
  // The same two faults in the opposite order give the other message, so both checks run on each
  // symbol in one pass.
  EXPECT_PROGRAM_STOP(CheckEncodingAlphabet("\nAA"), "encoding alphabet contains newline character");
}

}  // namespace
}  // namespace sdk::crypto::hd
