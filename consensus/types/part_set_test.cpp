/*
 * Tests part sets from both ends: data cut by NewPartSetFromData into a complete set, and an empty
 * set made from a header that AddPart fills one checked part at a time. Data supplies repeatable
 * bytes, Received gives a part its own storage, and ReadAll drains a reader so that the joined
 * parts can be compared with the input. The refusal tests change one aspect of a good part or take
 * a part from a different set, so that the expected error points at one check. Others fix the
 * text, JSON and protobuf forms and the answers of an absent set.
 */
#include "consensus/types/part_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "consensus/crypto/merkle/tree.h"
#include "platform/sha256.h"
#include "tests/support/hex.h"
#include "tests/support/program_stop.h"

namespace consensus::types {
namespace {

using platform::Bytes;

// The same size gives the same bytes on each call, and a shorter result is a prefix of a longer
// one, because the generator starts from a fixed state. RefusesPartsThatDoNotBelong relies on
// this: Data(200001) is Data(200000) with one byte added at the end.
Bytes Data(size_t size) {
  Bytes data(size);
  uint32_t x = 7;
  for (auto& byte : data) {
    // Unsigned arithmetic wraps modulo 2^32 by definition. The byte comes from the top of the
    // state because the low bits of such a generator repeat after short periods.
    x = x * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(x >> 24);
  }
  return data;
}

Bytes ReadAll(PartSetReader reader, size_t buffer_size) {
  Bytes out;
  Bytes buffer(buffer_size);
  for (;;) {
    const auto [n, end] = reader.Read(buffer);
    // Bytes are appended before end is tested, since the last read may return data and the end
    // together; testing first would drop the tail.
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(n));
    if (end) return out;
  }
}

// A copy of a part that owns its bytes, as a part from a peer would.
Part Received(const Part& part) {
  Part copy;
  copy.index = part.index;
  copy.bytes = PartBytes(Bytes(part.bytes.View().begin(), part.bytes.View().end()));
  copy.proof = part.proof;
  return copy;
}

TEST(PartSet, CutsDataIntoSharedParts) {
  struct Case { size_t size; std::vector<size_t> parts; };
  // Sizes around the 65536-byte part limit: 65537 leaves a second part of 1 byte, and 150000 gives
  // two full parts and 150000 - 131072 = 18928 bytes. Zero bytes give no parts at all, yet the set
  // still counts as complete.
  const Case cases[] = {{0, {}}, {1, {1}}, {65536, {65536}}, {65537, {65536, 1}}, {150000, {65536, 65536, 18928}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    auto data = std::make_shared<const Bytes>(Data(c.size));
    const PartSet set = NewPartSetFromData(data, kBlockPartSizeBytes);
    ASSERT_EQ(set.Total(), c.parts.size());
    EXPECT_EQ(set.Count(), c.parts.size());
    EXPECT_EQ(set.ByteSize(), static_cast<int64_t>(c.size));
    EXPECT_TRUE(set.IsComplete());

    std::vector<platform::ByteView> items;
    for (uint32_t i = 0; i < set.Total(); ++i) {
      const auto part = set.GetPart(i);
      ASSERT_NE(part, nullptr);
      EXPECT_EQ(part->index, i);
      EXPECT_EQ(part->bytes.size(), c.parts[i]);
      EXPECT_EQ(part->bytes.View().data(), data->data() + static_cast<size_t>(i) * kBlockPartSizeBytes) << "no copy";
      EXPECT_TRUE(part->ValidateBasic().has_value());
      EXPECT_TRUE(part->proof.Verify(platform::ByteView(set.Hash()), part->bytes.View()).has_value());
      items.push_back(part->bytes.View());
      // Its slot is full: not added again, and no error.
      const auto again = PartSet(set).AddPart(*part);
      // Two levels of answer: the Result tells whether the part was refused, the bool inside it
      // whether the part was newly stored.
      ASSERT_TRUE(again.has_value());
      EXPECT_FALSE(*again);
    }
    // The set's hash is the Merkle root over the part bytes in index order, so items must be
    // collected in that order.
    EXPECT_EQ(set.Hash(), crypto::merkle::HashFromByteSlices(items));
    EXPECT_EQ(ReadAll(set.GetReader(), 4096), *data);
    EXPECT_EQ(set.BitArray().IsFull(), true);
    EXPECT_EQ(set.BitArray().Size(), static_cast<int64_t>(c.parts.size()));
  }
  const auto empty = platform::Sha256({});
  EXPECT_EQ(NewPartSetFromData(Bytes{}, kBlockPartSizeBytes).Hash(), Bytes(empty.begin(), empty.end()));
  EXPECT_TRUE(NewPartSetFromData(Bytes{}, kBlockPartSizeBytes).BitArray().IsAbsent());
}

// Ten bytes in parts of 3 give 3, 3, 3 and 1. A 7-byte buffer fits no part boundary, so a full
// first read joins parts 0 and 1 with one byte of part 2.
TEST(PartSet, OtherPartSizes) {
  const PartSet set = NewPartSetFromData(Data(10), 3);
  ASSERT_EQ(set.Total(), 4u);
  EXPECT_EQ(set.GetPart(3)->bytes.size(), 1u);
  EXPECT_EQ(ReadAll(set.GetReader(), 7), Data(10));
  EXPECT_PROGRAM_STOP(NewPartSetFromData(Data(10), 0), "NewPartSetFromData: part size must not be zero");
}

// Rounding up through size + part_size - 1 fails at both widths. In 32 bits, 4294967295 + 65535
// wraps to 65534, which would count 0 parts instead of 65536. In 64 bits the last case wraps as
// well, though 2^64 - 1 divides by 2^32 - 1 exactly into 2^32 + 1 parts, so the count has to come
// without that sum.
TEST(PartSet, CountsPartsIn64Bits) {
  struct Case { uint64_t size; uint32_t part_size; uint64_t parts; };
  const Case cases[] = {
      {0, 65536, 0},
      {65536, 65536, 1},
      {65537, 65536, 2},
      {uint64_t{1} << 32, 1, uint64_t{1} << 32},              // one past the 32-bit count
      {(uint64_t{1} << 32) - 1, 65536, 65536},                // where the 32-bit sum wraps
      {uint64_t{5} << 30, 65536, 81920},                      // 5 GiB
      {UINT64_MAX, 4294967295u, (UINT64_MAX / 4294967295u)},  // divides exactly
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(PartCount(c.size, c.part_size), c.parts);
  }
}

TEST(PartSet, ReaderReturnsTheLastBytesWithTheEnd) {
  const PartSet set = NewPartSetFromData(Data(150000), kBlockPartSizeBytes);
  PartSetReader reader = set.GetReader();
  Bytes buffer(100000);
  // Crosses a part boundary: 65536 bytes of part 0 and 34464 of part 1.
  auto first = reader.Read(buffer);
  EXPECT_EQ(first.n, 100000u);
  EXPECT_FALSE(first.end);
  const Bytes data = Data(150000);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin()));
  // Only 50000 bytes are left, so the buffer is partly filled and the end comes with the data, not
  // in a further empty read.
  auto second = reader.Read(buffer);
  EXPECT_EQ(second.n, 50000u);
  EXPECT_TRUE(second.end);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 50000, data.begin() + 100000));
  auto after = reader.Read(buffer);
  EXPECT_EQ(after.n, 0u);
  EXPECT_TRUE(after.end);

  PartSetReader none = NewPartSetFromData(Bytes{}, kBlockPartSizeBytes).GetReader();
  auto nothing = none.Read(buffer);
  EXPECT_EQ(nothing.n, 0u);
  EXPECT_TRUE(nothing.end);
}

TEST(PartSet, CollectsPartsFromPeers) {
  const PartSet source = NewPartSetFromData(Data(200000), kBlockPartSizeBytes);
  PartSet set = NewPartSetFromHeader(source.Header());
  EXPECT_TRUE(set.HasHeader(source.Header()));
  EXPECT_EQ(set.Count(), 0u);
  EXPECT_FALSE(set.IsComplete());
  EXPECT_EQ(set.GetPart(0), nullptr);
  EXPECT_EQ(set.StringShort(), "(0 of 4)");
  EXPECT_PROGRAM_STOP(set.GetReader(), "Cannot GetReader() on incomplete PartSet");

  int64_t bytes = 0;
  // Parts may arrive in any order. With the short last part third, the byte size goes 65536,
  // 131072, 134464, 200000.
  for (uint32_t i : {2u, 0u, 3u, 1u}) {
    const Part part = Received(*source.GetPart(i));
    bytes += static_cast<int64_t>(part.bytes.size());
    const auto added = set.AddPart(part);
    ASSERT_TRUE(added.has_value()) << added.error().text();
    EXPECT_TRUE(*added);
    EXPECT_TRUE(set.BitArray().GetIndex(i));
    EXPECT_EQ(set.ByteSize(), bytes);
  }
  EXPECT_EQ(set.Count(), 4u);
  EXPECT_TRUE(set.IsComplete());
  EXPECT_EQ(set.StringShort(), "(4 of 4)");
  EXPECT_EQ(ReadAll(set.GetReader(), 100000), Data(200000));
  EXPECT_EQ(set.GetPart(4), nullptr);
  EXPECT_EQ(set.GetPart(-1), nullptr);
}

TEST(PartSet, RefusesPartsThatDoNotBelong) {
  const PartSet source = NewPartSetFromData(Data(200000), kBlockPartSizeBytes);
  const Part honest0 = Received(*source.GetPart(0));
  const Part honest1 = Received(*source.GetPart(1));
  const PartSet other = NewPartSetFromData(Data(300000), kBlockPartSizeBytes);

  struct Case { const char* name; Part part; std::string error; };
  // Index 4 is the first invalid one for four parts. The proof's own index is still 1, but the
  // error is about the part's index, so that check comes before the proof.
  Part out_of_range = honest1;
  out_of_range.index = 4;
  Part other_total = Received(*other.GetPart(0));
  Part tampered = honest0;
  Bytes changed(honest0.bytes.View().begin(), honest0.bytes.View().end());
  changed[0] ^= 1;
  tampered.bytes = PartBytes(changed);
  // Slot 0 offered slot 1's bytes and proof: the proof verifies, but for another slot.
  Part misplaced = honest1;
  misplaced.index = 0;
  // One byte more still makes four parts, and part 0 has the same bytes as honest0. Only the
  // hashes on its proof's path differ, because the last part does, so they lead to another root.
  Part wrong_root = Received(*NewPartSetFromData(Data(200001), kBlockPartSizeBytes).GetPart(0));
  const Case cases[] = {
      {"index at the total", out_of_range, "error part set unexpected index"},
      {"proof of another total", other_total, "error part set invalid proof"},
      {"bytes changed", tampered, "error part set invalid proof"},
      {"another slot's part", misplaced, "error part set invalid proof"},
      {"another root", wrong_root, "error part set invalid proof"},
  };
  PartSet set = NewPartSetFromHeader(source.Header());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto added = set.AddPart(c.part);
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error().text(), c.error);
    EXPECT_EQ(set.Count(), 0u);
  }
  // The refusals kept slot 0 free for the honest part.
  EXPECT_TRUE(set.AddPart(honest0).value());
  EXPECT_EQ(set.GetPart(0)->bytes.size(), honest0.bytes.size());

  // On a complete set a valid index gives false, but index 5 of 5 is still an error: the range is
  // checked before whether the slot is full.
  const auto to_complete = NewPartSetFromData(Data(5 * 10), 10);
  Part five = Received(*to_complete.GetPart(4));
  five.index = 5;
  const auto added = PartSet(to_complete).AddPart(five);
  ASSERT_FALSE(added.has_value());
  EXPECT_EQ(added.error().text(), "error part set unexpected index");

  // An absent set adds nothing and reports nothing.
  const auto absent = PartSet().AddPart(honest0);
  ASSERT_TRUE(absent.has_value());
  EXPECT_FALSE(*absent);
}

TEST(Part, ValidateBasic) {
  const PartSet set = NewPartSetFromData(Data(200000), kBlockPartSizeBytes);
  const Part inner = Received(*set.GetPart(1));
  const Part last = Received(*set.GetPart(3));

  Part too_big = last;
  // Built on the last part, which may be shorter than a full one, so the 65536-byte limit is what
  // refuses it.
  too_big.bytes = PartBytes(Data(65537));
  Part short_inner = inner;
  // Parts before the last must be full; the same 100 bytes pass as the final part.
  short_inner.bytes = PartBytes(Data(100));
  Part short_last = last;
  // Passes although these bytes no longer fit the proof's leaf hash: ValidateBasic looks at sizes
  // and indexes, and the match with the root is left to the proof's Verify.
  short_last.bytes = PartBytes(Data(100));
  Part index_mismatch = inner;
  index_mismatch.proof.index = 2;
  Part bad_proof = last;
  bad_proof.proof.leaf_hash.clear();

  struct Case { const char* name; Part part; const char* error; const char* cause; };
  const Case cases[] = {
      {"inner part", inner, nullptr, nullptr},
      {"final part", last, nullptr, nullptr},
      {"final part of 100 bytes", short_last, nullptr, nullptr},
      {"too big", too_big, "error part size too big", nullptr},
      {"inner part of 100 bytes", short_inner, "error inner part with invalid size", nullptr},
      {"index 1, proof index 2", index_mismatch, "invalid part: part index 1 != proof index 2", "part index 1 != proof index 2"},
      {"proof without a leaf hash", bad_proof, "invalid part: wrong Proof: expected LeafHash size to be 32, got 0",
       "wrong Proof: expected LeafHash size to be 32, got 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = c.part.ValidateBasic();
    if (c.error == nullptr) {
      EXPECT_TRUE(result.has_value()) << result.error().text();
      continue;
    }
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), c.error);
    if (c.cause != nullptr) {
      ASSERT_EQ(result.error().causes().size(), 1u);
      EXPECT_EQ(result.error().causes()[0].text(), c.cause);
    }
  }
}

TEST(Part, TextAndProtobufForms) {
  Part part;
  part.index = 7;
  part.bytes = PartBytes(Bytes{0xAB, 0xCD});
  part.proof.total = 8;
  part.proof.index = 7;
  part.proof.leaf_hash = Bytes(32, 1);
  part.proof.aunts = {Bytes{0x01, 0x02}};
  EXPECT_EQ(part.StringIndented(">"), "Part{#7\n>  Bytes: ABCD00000000...\n>  Proof: Proof{\n>    Aunts: [0102]\n>  }\n>}");

  const auto message = PartToProto(&part);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->index(), 7u);
  EXPECT_EQ(message->bytes(), std::string("\xAB\xCD"));
  EXPECT_EQ(message->proof().total(), 8);
  EXPECT_EQ(message->proof().aunts_size(), 1);
  const auto absent = PartToProto(nullptr);
  ASSERT_FALSE(absent.has_value());
  EXPECT_EQ(absent.error().text(), "nil part");

  const auto json = libs::json::Marshal(part);
  ASSERT_TRUE(json.has_value());
  // The part's index is a JSON number, while the proof's total and index are strings. The part's
  // bytes are upper-case hex but the proof's hashes are base64, so 01 02 reads AQI=.
  EXPECT_EQ(*json, R"({"index":7,"bytes":"ABCD","proof":{"total":"8","index":"7","leaf_hash":"AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE=","aunts":["AQI="]}})");
}

TEST(PartSetHeader, ChecksAndForms) {
  const PartSetHeader header{3, libs::bytes::HexBytes(tests::support::Hex("abcdef0123456789"))};
  EXPECT_EQ(header.String(), "3:ABCDEF012345");
  EXPECT_EQ((PartSetHeader{2, libs::bytes::HexBytes(Bytes{0xAB})}).String(), "2:AB0000000000");
  EXPECT_TRUE(PartSetHeader{}.IsZero());
  EXPECT_FALSE((PartSetHeader{1, {}}).IsZero());
  EXPECT_TRUE(header.Equals(header));
  EXPECT_FALSE(header.Equals(PartSetHeader{3, {}}));

  struct Case { size_t hash_size; const char* error; };
  // An empty hash is accepted as well as one of 32 bytes; one byte off 32 either way is refused.
  const Case cases[] = {{0, nullptr}, {32, nullptr}, {31, "wrong Hash: expected size to be 32 bytes, got 31 bytes"},
                        {33, "wrong Hash: expected size to be 32 bytes, got 33 bytes"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hash_size);
    PartSetHeader::Proto message;
    message.set_total(9);
    message.set_hash(std::string(c.hash_size, 'h'));
    // The header and the outcome of its check come back separately, so a caller has to look at
    // both; a null message gives an error and no header.
    auto [read, checked] = PartSetHeaderFromProto(&message);
    ASSERT_TRUE(read.has_value()) << "the header comes back even when its check fails";
    EXPECT_EQ(read->total, 9u);
    EXPECT_EQ(read->hash.size(), c.hash_size);
    EXPECT_EQ(read->ToProto().SerializeAsString(), message.SerializeAsString());
    if (c.error == nullptr) {
      EXPECT_TRUE(checked.has_value());
    } else {
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(checked.error().text(), c.error);
    }
  }
  auto [none, error] = PartSetHeaderFromProto(nullptr);
  EXPECT_FALSE(none.has_value());
  ASSERT_FALSE(error.has_value());
  EXPECT_EQ(error.error().text(), "nil PartSetHeader");
}

TEST(PartSet, AbsentSetAndForms) {
  const PartSet absent;
  EXPECT_TRUE(absent.Header().IsZero());
  // Header() gives a zero header, yet HasHeader denies that very one; HashesTo treats the absent
  // set's own Hash() the same way.
  EXPECT_FALSE(absent.HasHeader(PartSetHeader{}));
  const auto empty = platform::Sha256({});
  EXPECT_EQ(absent.Hash(), Bytes(empty.begin(), empty.end()));
  EXPECT_FALSE(absent.HashesTo(absent.Hash()));
  EXPECT_EQ(absent.Count(), 0u);
  EXPECT_EQ(absent.Total(), 0u);
  EXPECT_EQ(absent.ByteSize(), 0);
  EXPECT_TRUE(absent.BitArray().IsAbsent());
  EXPECT_EQ(absent.GetPart(0), nullptr);
  EXPECT_EQ(absent.StringShort(), "nil-PartSet");
  EXPECT_EQ(absent.MarshalJSON().value(), "{}");

  const PartSet set = NewPartSetFromData(Data(150000), kBlockPartSizeBytes);
  EXPECT_TRUE(set.HashesTo(set.Hash()));
  EXPECT_FALSE(set.HashesTo(Bytes(32)));
  EXPECT_EQ(set.StringShort(), "(3 of 3)");
  EXPECT_EQ(set.MarshalJSON().value(), R"({"count/total":"3/3","parts_bit_array":"xxx"})");

  PartSet collecting = NewPartSetFromHeader(set.Header());
  ASSERT_TRUE(collecting.AddPart(Received(*set.GetPart(1))).value());
  // An x marks a held part and _ a missing one, so holding part 1 of 3 reads _x_.
  EXPECT_EQ(collecting.MarshalJSON().value(), R"({"count/total":"1/3","parts_bit_array":"_x_"})");
  EXPECT_EQ(NewPartSetFromData(Bytes{}, 16).MarshalJSON().value(), R"({"count/total":"0/0","parts_bit_array":null})");

  // The copy of the bit array is the set's no more.
  auto bits = collecting.BitArray();
  bits.SetIndex(0, true);
  EXPECT_FALSE(collecting.BitArray().GetIndex(0));
}

}  // namespace
}  // namespace consensus::types
