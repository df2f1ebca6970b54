/*
 * Checks how address ranges are built from text and what start-up fixes. The IPNet tests need no
 * set-up. The start-up tests read shared state that InitNetAddress must have filled earlier in the
 * process: until then the range table is empty, and asking for the pattern stops the program.
 */
#include "consensus/p2p/netaddress.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/hex.h"

namespace consensus::p2p {
namespace {

using tests::support::Hex;

// A prefix of 12 over 32 bits fills byte 0 and sets 0x80, 0x40, 0x20 and 0x10 in byte 1, giving
// fff00000. A prefix of 0 is valid and gives four zero bytes, unlike the empty mask of a refused
// length.
TEST(IPNet, MaskRules) {
  struct Case {
    int ones;
    int bits;
    const char* mask;  // hexadecimal; "" for no mask
  };
  const Case cases[] = {
      {8, 32, "ff000000"},
      {12, 32, "fff00000"},
      {0, 32, "00000000"},
      {32, 32, "ffffffff"},
      {7, 128, "fe000000000000000000000000000000"},
      {128, 128, "ffffffffffffffffffffffffffffffff"},
      {33, 32, ""},
      {-1, 32, ""},
      {129, 128, ""},
      {8, 64, ""},
      {8, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ones) + "/" + std::to_string(c.bits));
    // The mask does not depend on the address, so an IPv4 text serves for the 128-bit cases too.
    EXPECT_EQ(IPNet("10.0.0.0", c.ones, c.bits).Mask, Hex(c.mask));
  }
}

TEST(IPNet, AddressForms) {
  EXPECT_EQ(IPNet("172.16.0.0", 12, 32).IP, Hex("00000000000000000000ffffac100000"));
  EXPECT_EQ(IPNet("fd87:d87e:eb43::", 48, 128).IP, Hex("fd87d87eeb4300000000000000000000"));
  // Here ffff lands in bytes 8 and 9, while the IPv4-mapped form has it in bytes 10 and 11, so the
  // two cannot be confused.
  EXPECT_EQ(IPNet("::FFFF:0:0:0", 96, 128).IP, Hex("0000000000000000ffff000000000000"));
  // The last text has a zero byte after a valid address; its length of 10 keeps that byte and the
  // "x" in view, and ParseIP refuses it.
  const std::string_view bad[] = {"",     "10.0.0",  "10.0.0.256", "010.0.0.1", "fe80::1%eth0", "1:2:3:4:5:6:7:8:9",
                                  "host", " 10.0.0.1", std::string_view("10.0.0.1\0x", 10)};
  for (const std::string_view text : bad) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(IPNet(text, 8, 32).IP.empty());
  }
}

TEST(NetAddressStartUp, RangeTable) {
  struct Row {
    const char* ip;
    const char* mask;
  };
  const Row rows[] = {
      {"00000000000000000000ffff0a000000", "ff000000"},
      {"00000000000000000000ffffc0a80000", "ffff0000"},
      {"00000000000000000000ffffac100000", "fff00000"},
      {"20010db8000000000000000000000000", "ffffffff000000000000000000000000"},
      {"00000000000000000000ffffa9fe0000", "ffff0000"},
      {"20020000000000000000000000000000", "ffff0000000000000000000000000000"},
      {"fc000000000000000000000000000000", "fe000000000000000000000000000000"},
      {"20010000000000000000000000000000", "ffffffff000000000000000000000000"},
      {"20010010000000000000000000000000", "fffffff0000000000000000000000000"},
      {"fe800000000000000000000000000000", "ffffffffffffffff0000000000000000"},
      {"0064ff9b000000000000000000000000", "ffffffffffffffffffffffff00000000"},
      {"0000000000000000ffff000000000000", "ffffffffffffffffffffffff00000000"},
      {"00000000000000000000ffff00000000", "ff000000"},
      {"fd87d87eeb4300000000000000000000", "ffffffffffff00000000000000000000"},
  };
  const auto& ranges = SpecialAddressRanges();
  // Stops the test on a size mismatch, since the loop indexes `rows` by the position in `ranges`.
  ASSERT_EQ(ranges.size(), std::size(rows));
  for (size_t i = 0; i < ranges.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ranges[i].IP, Hex(rows[i].ip));
    EXPECT_EQ(ranges[i].Mask, Hex(rows[i].mask));
  }
}

TEST(NetAddressStartUp, PeerAddressPattern) {
  struct Case {
    const char* text;
    bool match;
    const char* word;
    const char* rest;
  };
  const Case cases[] = {
      {"*example.com", true, "example", "com"},
      {"node_1.local.net", true, "node_1", "local.net"},
      {"a.", true, "a", ""},
      {"*.com", false, "", ""},
      {"nodot", false, "", ""},
      {"x*host.dom", true, "host", "dom"},  // unanchored: the first place it matches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string word;
    std::string rest;
    // In "x*host.dom" the word "x" is not followed by a dot, so the match starts at the star
    // instead.
    EXPECT_EQ(RE2::PartialMatch(c.text, PeerAddressPattern(), &word, &rest), c.match);
    if (c.match) {
      EXPECT_EQ(word, c.word);
      EXPECT_EQ(rest, c.rest);
    }
  }
}

}  // namespace
}  // namespace consensus::p2p
