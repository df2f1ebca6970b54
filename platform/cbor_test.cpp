/*
 * Compares encoder output with expected hex and checks how errors travel. Short helpers build
 * items, and MustEncode turns a successful encoding into plain bytes. Two test doubles provoke
 * failures from opposite sides: Broken is an item that refuses to encode, FailingWriter an output
 * that stops accepting bytes. The remaining cases cover head sizes, copying on append, key order
 * and duplicate keys.
 */
#include "platform/cbor.h"

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace platform::cbor {
namespace {

using tests::support::Hex;

Item U(uint64_t v) { return std::make_shared<Uint>(v); }
Item T(std::string v) { return std::make_shared<Text>(std::move(v)); }

// A failure is recorded without ending the test, and the empty result lets the caller go on to its
// own comparison.
Bytes MustEncode(const Cbor& item) {
  auto bytes = Encode(item);
  EXPECT_TRUE(bytes.has_value()) << bytes.error().text();
  return bytes ? *bytes : Bytes{};
}

// Fails every write after the first `allowed` ones.
class FailingWriter final : public Writer {
 public:
  explicit FailingWriter(int allowed) : allowed_(allowed) {}
  Result<void> Write(ByteView bytes) override {
    // The counter is tested before it drops, so 0 refuses the first write and 2 lets two through.
    // A refused write adds nothing to `written_`.
    if (allowed_-- <= 0) return Error("disk full");
    Append(written_, bytes);
    return Ok();
  }
  const Bytes& written() const { return written_; }

 private:
  int allowed_;
  Bytes written_;
};

// An item that cannot be encoded.
class Broken final : public Cbor {
 public:
  Result<void> Encode(Writer&) const override { return Error("broken item"); }
};

TEST(Cbor, HeadsTakeTheirShortestForm) {
  struct Case { uint64_t value; const char* hex; };
  // The values sit on both sides of each change of width: 23 and 24, 255 and 256, 65535 and 65536,
  // and the largest 32-bit value and the next.
  const Case cases[] = {
      {0, "00"},
      {23, "17"},
      {24, "1818"},
      {255, "18FF"},
      {256, "190100"},
      {65535, "19FFFF"},
      {65536, "1A00010000"},
      {4294967295, "1AFFFFFFFF"},
      {4294967296, "1B0000000100000000"},
      {UINT64_MAX, "1BFFFFFFFFFFFFFFFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(MustEncode(Uint(c.value)), Hex(c.hex)) << c.value;
  // The major type sits in the top three bits of the same head.
  BufferWriter out;
  // Major type 5 shifted left by five is A0; adding 25 for a two-byte argument gives B9, followed
  // by 01 00.
  ASSERT_TRUE(WriteHead(out, 5, 256));
  EXPECT_EQ(out.bytes(), Hex("B90100"));
}

TEST(Cbor, ScalarItems) {
  struct Case { std::shared_ptr<const Cbor> item; const char* hex; const char* why; };
  // The text with a zero byte is built with an explicit length, since a plain C string would end
  // there. The 24-character text is the shortest whose length no longer fits in the first byte.
  const Case cases[] = {
      {std::make_shared<Text>(""), "60", "empty text"},
      {std::make_shared<Text>("abc"), "63616263", "text"},
      {std::make_shared<Text>(std::string("\xff\x00", 2)), "62FF00", "text bytes written unchecked"},
      {std::make_shared<Text>(std::string(24, 'x')), "7818" "787878787878787878787878787878787878787878787878",
       "text length in a one-byte argument"},
      {std::make_shared<Bool>(false), "F4", "false"},
      {std::make_shared<Bool>(true), "F5", "true"},
      {std::make_shared<Array>(), "80", "empty array"},
      {std::make_shared<Map>(), "A0", "empty map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(MustEncode(*c.item), Hex(c.hex));
  }
}

TEST(Cbor, ArraysKeepOrderAndAppendCopies) {
  // The three arrays are encoded only after both appends, so a change to an earlier array would
  // show up here.
  const Array empty;
  const Array one = empty.Append(U(1));
  const Array two = one.Append(T("a"));
  EXPECT_EQ(MustEncode(empty), Hex("80"));
  EXPECT_EQ(MustEncode(one), Hex("8101"));
  EXPECT_EQ(MustEncode(two), Hex("82016161"));
  // The nested array keeps its own head: 82 opens the outer pair, 82 01 61 61 is the inner array,
  // and 00 is the last item.
  EXPECT_EQ(MustEncode(Array({std::make_shared<Array>(two), U(0)})), Hex("828201616100"));
}

TEST(Cbor, MapEntriesGoInEncodedKeyOrder) {
  struct Case { Map map; const char* hex; const char* why; };
  // Most entries are added out of order, so writing them in insertion order would fail. In the
  // second case the keys encode as 61 61, 18 64 and 0A, and only their bytes decide: 0A is first,
  // 61 61 last.
  const Case cases[] = {
      {Map().Add(U(2), T("b")).Add(U(1), T("a")), "A2016161026162", "keys 2 then 1: the entry for 1 first"},
      {Map().Add(T("a"), U(3)).Add(U(100), U(2)).Add(U(10), U(1)), "A30A0118640261610 3",
       "0A before 18 64 before 61 61, whatever their lengths"},
      {Map().Add(T("ab"), U(2)).Add(T("a"), U(1)), "A2616101626162 02", "a key that is a prefix comes first"},
      {Map().Add(std::make_shared<Bool>(true), U(0)).Add(U(0), U(1)), "A20001F500", "other item kinds as keys"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string hex;
    // Removes the spaces that some expected strings contain before they are parsed as hex.
    for (const char* p = c.hex; *p; ++p) {
      if (*p != ' ') hex += *p;
    }
    EXPECT_EQ(MustEncode(c.map), Hex(hex));
  }
}

TEST(Cbor, DuplicateKeysNameTheirPositions) {
  struct Case { Map map; const char* text; };
  // The second case separates insertion positions from sorted ones: the equal keys end up third
  // and fourth after sorting but are reported as 3 and 1, where they were added.
  const Case cases[] = {
      {Map().Add(U(1), T("x")).Add(U(1), T("y")), "duplicate map keys at 1 and 0"},
      {Map().Add(U(5), U(0)).Add(T("k"), U(0)).Add(U(2), U(0)).Add(T("k"), U(0)), "duplicate map keys at 3 and 1"},
  };
  for (const auto& c : cases) {
    auto bytes = Encode(c.map);
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error().text(), c.text);
  }
}

TEST(Cbor, FailuresPassThroughUnchanged) {
  const auto broken = std::make_shared<Broken>();
  struct Case { std::shared_ptr<const Cbor> item; const char* why; };
  const Case cases[] = {
      {std::make_shared<Array>(Array().Append(U(1)).Append(broken).Append(U(2))), "an array element"},
      {std::make_shared<Map>(Map().Add(broken, U(1))), "a map key"},
      {std::make_shared<Map>(Map().Add(U(1), broken)), "a map value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto bytes = Encode(*c.item);
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error().text(), "broken item");
  }
  // The writer's own error, at the head and in the middle of an item.
  for (int allowed : {0, 1, 2}) {
    // This map takes four writes: its head, the key, the text head and the text. Limits of 0, 1
    // and 2 therefore fail at the map head, the key and the text head. Encoding the key into its
    // own buffer does not count.
    FailingWriter out(allowed);
    auto done = Map().Add(U(1), T("abc")).Encode(out);
    ASSERT_FALSE(done.has_value()) << allowed;
    EXPECT_EQ(done.error().text(), "disk full");
  }
  // A key that fails to encode stops before any entry is written.
  FailingWriter out(10);
  // Ten writes are more than enough, so the failure can only come from the broken key. The first
  // key encodes well but stays in memory, leaving just the map head A2 in the output.
  ASSERT_FALSE(Map().Add(U(1), U(1)).Add(broken, U(2)).Encode(out));
  EXPECT_EQ(out.written(), Hex("A2"));
}

}  // namespace
}  // namespace platform::cbor
