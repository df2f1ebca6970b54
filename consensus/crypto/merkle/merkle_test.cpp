/*
 * Checks the Merkle tree's roots and proofs against fixed values, plain SHA-256 and each other.
 * Tests build lists of items, take a root from HashFromByteSlices and a root with proofs from
 * ProofsFromByteSlices, and require the two to agree. Proofs are then verified as they are, or
 * copied and altered to see which error text comes back. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "consensus/crypto/merkle/hash.h"
#include "consensus/crypto/merkle/proof.h"
#include "consensus/crypto/merkle/tree.h"
#include "consensus/libs/json/json.h"
#include "platform/hex.h"
#include "platform/sha256.h"
#include "tests/support/hex.h"
#include "tests/support/program_stop.h"

namespace consensus::crypto::merkle {
namespace {

using platform::Bytes;
using platform::ByteView;

using tests::support::Hex;
std::string Upper(ByteView bytes) { return platform::hex::EncodeUpper(bytes); }
// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF.
std::string Lower(ByteView bytes) {
  std::string out = Upper(bytes);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Byte j of item i is (31i + 7j + 1) mod 256: byte 3 of item 2 is 62 + 21 + 1 = 84. As 31 is odd,
// the first bytes of up to 256 items all differ, so no proof can pass for a neighbour because two
// non-empty items are equal.
std::vector<Bytes> Items(size_t n, size_t size = 32) {
  std::vector<Bytes> items(n);
  for (size_t i = 0; i < n; ++i) {
    items[i].resize(size);
    for (size_t j = 0; j < size; ++j) items[i][j] = static_cast<uint8_t>(i * 31 + j * 7 + 1);
  }
  return items;
}

// The transparency-log tree of RFC 6962 has exactly this shape and these hashes.
std::vector<Bytes> Rfc6962Leaves() {
  // Lengths run from 0 to 16 bytes, so no leaf takes the 32-byte block path; the inner nodes, with
  // 32-byte children, do.
  return {Hex(""),         Hex("00"),       Hex("10"),       Hex("2021"),     Hex("3031"),
          Hex("40414243"), Hex("5051525354555657"), Hex("606162636465666768696a6b6c6d6e6f")};
}

TEST(MerkleTree, MatchesTheRfc6962Roots) {
  const char* roots[] = {
      "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d",
      "fac54203e7cc696cf0dfcb42c92a1d9dbaf70ad9e621f4bd8d98662f00e3c125",
      "aeb6bcfe274b70a14fb067a5e5578264db0fa9b51af5e0ba159158f329e06e77",
      "d37ee418976dd95753c1c73862b9398fa2a2cf9b4ff0fdfe8b30cd95209614b7",
      "4e3bbb1f7b478dcfe71fb631631519a3bca12c9aefca1612bfce4c13a86264d4",
      "76e67dadbcdf1e10e1b74ddc608abd2f98dfb16fbce75277b5232a127f2087ef",
      "ddb89be403809e325750d3d263cd78929c2942b7942a34b77e122c9594a74c8c",
      "5dc9da79a70659a9ad559cb701ded9a2ab9d823aad2f4960cfe370eff4604328",
  };
  const auto leaves = Rfc6962Leaves();
  // The first n leaves must give the root at n - 1. Sizes 3, 5, 6 and 7 make uneven trees: 6
  // splits into 4 and 2.
  for (size_t n = 1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    const std::span<const Bytes> items(leaves.data(), n);
    EXPECT_EQ(Lower(HashFromByteSlices(items)), roots[n - 1]);
    EXPECT_EQ(Lower(ProofsFromByteSlices(items).first), roots[n - 1]);
  }
}

TEST(MerkleTree, GivesTheRfc6962AuditPathSiblingFirst) {
  const auto leaves = Rfc6962Leaves();
  auto [root, proofs] = ProofsFromByteSlices(leaves);
  ASSERT_EQ(proofs.size(), 8u);
  // Aunts run from the leaf upwards: the hash of leaf 1, the node over leaves 2 and 3, then the
  // node over leaves 4 to 7. In another order they would be joined at the wrong levels.
  const auto& aunts = proofs[0].aunts;
  ASSERT_EQ(aunts.size(), 3u);
  EXPECT_EQ(Lower(aunts[0]), "96a296d224f285c67bee93c30f8a309157f0daa35dc5b87e410b78630a09cfc7");
  EXPECT_EQ(Lower(aunts[1]), "5f083f0a1a33ca076a95279832580db3e0ef4584bdff1f54c8a360f50de3031e");
  EXPECT_EQ(Lower(aunts[2]), "6b47aaf29ee3c2af9af889bc1fb9254dabd31177f16232dd6aab035ca39bf6e4");
  EXPECT_TRUE(proofs[0].Verify(ByteView(root), leaves[0]).has_value());
}

TEST(MerkleTree, HasTheDocumentedRoots) {
  const Bytes a = {'a'}, b = {'b'}, c = {'c'};
  // An empty list hashes nothing, not even a prefix byte. With one item the root is that item's
  // leaf hash.
  EXPECT_EQ(Upper(HashFromByteSlices(std::span<const Bytes>{})),
            "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
  EXPECT_EQ(Upper(HashFromByteSlices(std::vector<Bytes>{a})),
            "022A6979E6DAB7AA5AE4C3E5E45F7E977112A7E63593820DBEC1EC738A24F93C");
  const std::vector<Bytes> abc = {a, b, c};
  const Bytes root = HashFromByteSlices(abc);
  EXPECT_EQ(Upper(root), "36642E73C2540AB121E3A6BF9545B0A24982CD830EB13D3CD19DE3CE6C021EC1");

  // The proof of item 0 climbs past b, then c; that of item 2 has the root of a, b as its only aunt.
  auto [proof_root, proofs] = ProofsFromByteSlices(abc);
  EXPECT_EQ(proof_root, root);
  ASSERT_EQ(proofs.size(), 3u);
  const Hash leaf_b = LeafHash(b), leaf_c = LeafHash(c);
  EXPECT_EQ(proofs[0].aunts, (std::vector<Bytes>{Bytes(leaf_b.begin(), leaf_b.end()), Bytes(leaf_c.begin(), leaf_c.end())}));
  EXPECT_EQ(proofs[2].aunts, (std::vector<Bytes>{HashFromByteSlices(std::vector<Bytes>{a, b})}));
}

TEST(MerkleTree, FastNodeHashesEqualPlainSha256) {
  // 32-byte items and children take the block-level path; every other size the general one.
  for (size_t size : {0, 1, 31, 32, 33, 55, 56, 64, 65, 200}) {
    SCOPED_TRACE(size);
    // With the prefix byte, size 55 gives 56 bytes, the shortest SHA-256 input whose padding needs
    // a second block.
    const Bytes item = Items(1, size)[0];
    Bytes leaf_input = {0x00};
    leaf_input.insert(leaf_input.end(), item.begin(), item.end());
    EXPECT_EQ(LeafHash(item), platform::Sha256(leaf_input));

    // Above size 0 this item differs from the first, so swapped children would show. The loop's
    // second pair sets a child of this size beside one of 32 bytes, as the block path requires
    // both to be 32.
    const Bytes other = Items(2, size)[1];
    for (const auto& [left, right] : {std::pair{item, other}, std::pair{item, Items(1, 32)[0]}}) {
      Bytes inner_input = {0x01};
      inner_input.insert(inner_input.end(), left.begin(), left.end());
      inner_input.insert(inner_input.end(), right.begin(), right.end());
      EXPECT_EQ(InnerHash(left, right), platform::Sha256(inner_input));
    }
  }
  EXPECT_EQ(EmptyHash(), platform::Sha256({}));
}

TEST(MerkleTree, SplitsAtTheLargestPowerOfTwoBelow) {
  // The result is the highest power of two in n - 1: for 8 that is 7, then 4; for 9 it is 8. The
  // last case lands in the top bit of 64, where a further doubling would overflow.
  const std::pair<uint64_t, uint64_t> cases[] = {{2, 1}, {3, 2}, {4, 2}, {5, 4}, {8, 4}, {9, 8}, {1ull << 40, 1ull << 39},
                                                 {(1ull << 63) + 1, 1ull << 63}};
  for (const auto& [n, k] : cases) EXPECT_EQ(SplitPoint(n), k) << n;
  EXPECT_PROGRAM_STOP(SplitPoint(1), "trying to split a tree of size 1");
}

TEST(MerkleTree, TakesViewsBytesAndHashesAlike) {
  const auto items = Items(37);
  std::vector<ByteView> views(items.begin(), items.end());
  std::vector<Hash> hashes(items.size());
  // The copy fits because Items gives 32 bytes by default, the size of a Hash; a longer item would
  // write past the array.
  for (size_t i = 0; i < items.size(); ++i) std::copy(items[i].begin(), items[i].end(), hashes[i].begin());
  const Bytes root = HashFromByteSlices(items);
  EXPECT_EQ(HashFromByteSlices(views), root);
  EXPECT_EQ(HashFromByteSlices(hashes), root);
  EXPECT_EQ(ProofsFromByteSlices(views).first, root);
}

TEST(MerkleProof, EveryProofOfOneToAHundredItemsVerifiesOnlyItsOwnLeaf) {
  for (size_t n = 1; n <= 100; ++n) {
    SCOPED_TRACE(n);
    // Items of mixed lengths, so both hashing paths are used.
    auto items = Items(n, 32);
    // Every third item is resized to i mod 40 bytes: item 0 becomes empty, item 72 stays at 32 and
    // item 75 grows to 35 with zeros at the end.
    for (size_t i = 0; i < n; i += 3) items[i].resize(i % 40);
    auto [root, proofs] = ProofsFromByteSlices(items);
    ASSERT_EQ(root, HashFromByteSlices(items));
    ASSERT_EQ(proofs.size(), n);
    for (size_t i = 0; i < n; ++i) {
      const Proof& proof = proofs[i];
      ASSERT_EQ(proof.total, static_cast<int64_t>(n));
      ASSERT_EQ(proof.index, static_cast<int64_t>(i));
      ASSERT_TRUE(proof.ValidateBasic().has_value());
      ASSERT_TRUE(proof.Verify(ByteView(root), items[i]).has_value()) << i;
      ASSERT_EQ(proof.ComputeRootHash().value(), root);
      Bytes other = items[i];
      other.push_back(0xff);
      auto refused = proof.Verify(ByteView(root), other);
      ASSERT_FALSE(refused.has_value());
      // With position 0, rfind matches at the start only; the hashes after this prefix vary by
      // item.
      ASSERT_EQ(refused.error().text().rfind("invalid leaf hash: wanted ", 0), 0u) << refused.error().text();
      // With a single item, (i + 1) % n is the item itself, which would verify.
      if (n > 1) {
        auto neighbour = proof.Verify(ByteView(root), items[(i + 1) % n]);
        ASSERT_FALSE(neighbour.has_value());
      }
    }
  }
}

TEST(MerkleProof, VerifyRefusesWithItsTexts) {
  const auto items = Items(3);
  auto [root, proofs] = ProofsFromByteSlices(items);
  // Item 1 of 3 has two aunts, leaf 0 and then leaf 2, so the cases can remove one or add one and
  // still leave some.
  const Proof good = proofs[1];
  const std::string leaf_hex = Upper(good.leaf_hash);

  auto with = [&](auto change) {
    Proof proof = good;
    change(proof);
    return proof;
  };
  Bytes wrong_root = root;
  wrong_root[0] ^= 1;
  struct Case {
    const char* why;
    Proof proof;
    // A view, so root and wrong_root must outlive the cases. An absent value means no root was
    // given; an empty view is a root that fails to match.
    std::optional<ByteView> root;
    std::string text;
  };
  const Case cases[] = {
      {"absent root", good, std::nullopt, "invalid root hash: cannot be nil"},
      {"empty root is a root", good, ByteView(),
       "invalid root hash: wanted  got " + Upper(root)},
      {"negative total", with([](Proof& p) { p.total = -1; }), ByteView(root), "proof total must be positive"},
      {"negative index", with([](Proof& p) { p.index = -1; }), ByteView(root), "proof index cannot be negative"},
      {"index at total", with([](Proof& p) { p.index = 3; }), ByteView(root),
       "compute root hash: invalid index 3 and/or total 3"},
      {"zero total", with([](Proof& p) { p.total = 0; }), ByteView(root),
       "compute root hash: invalid index 1 and/or total 0"},
      {"an aunt missing", with([](Proof& p) { p.aunts.pop_back(); }), ByteView(root),
       "compute root hash: expected at least one inner hash"},
      {"an aunt too many", with([](Proof& p) { p.aunts.insert(p.aunts.begin(), Bytes(32, 7)); }), ByteView(root),
       "compute root hash: unexpected inner hashes"},
      {"another root", good, ByteView(wrong_root),
       "invalid root hash: wanted " + Upper(wrong_root) + " got " + Upper(root)},
      {"another leaf hash", with([](Proof& p) { p.leaf_hash = Bytes(32, 0); }), ByteView(root),
       "invalid leaf hash: wanted " + leaf_hex + " got " + std::string(64, '0')},
  };
  // The texts also fix the order of checks. A total of 0 passes the sign check and fails in the
  // root computation, and a wrong leaf hash is named although it would change the computed root
  // too. "wanted" is the root passed in or the item's hash; "got" is the computed root or the
  // proof's leaf hash.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto result = c.proof.Verify(c.root, items[1]);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), c.text);
  }

  // A single item carries no aunts; one aunt is refused.
  auto [one_root, one] = ProofsFromByteSlices(std::vector<Bytes>{items[0]});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(one[0].aunts.empty());
  EXPECT_EQ(one[0].leaf_hash, one_root);
  Proof extra = one[0];
  extra.aunts.push_back(Bytes(32, 1));
  EXPECT_EQ(extra.Verify(ByteView(one_root), items[0]).error().text(), "compute root hash: unexpected inner hashes");
}

TEST(MerkleProof, ComputeRootHashNamesWhyItCannot) {
  const auto items = Items(3);
  auto [root, proofs] = ProofsFromByteSlices(items);
  Proof proof = proofs[2];
  // An index equal to the total is out of range, yet ValidateBasic passes because it does not
  // compare the two. The computation finds it and keeps the inner error as the cause.
  proof.index = 3;
  ASSERT_TRUE(proof.ValidateBasic().has_value());
  auto result = proof.ComputeRootHash();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text(), "ComputeRootHash errored invalid index 3 and/or total 3");
  ASSERT_EQ(result.error().causes().size(), 1u);
  EXPECT_EQ(result.error().causes()[0].text(), "invalid index 3 and/or total 3");
}

TEST(MerkleProof, ValidateBasicChecksSizesInOrder) {
  const auto items = Items(2);
  const Proof good = ProofsFromByteSlices(items).second[0];
  auto with = [&](auto change) {
    Proof proof = good;
    change(proof);
    return proof;
  };
  struct Case {
    const char* why;
    Proof proof;
    const char* text;
  };
  // Both numbers are negative in the first case and the total is named, which fixes the order.
  // Aunts#1 counts from 0, so it is the second aunt.
  const Case cases[] = {
      {"negative total first", with([](Proof& p) { p.total = -1; p.index = -1; }), "negative Total"},
      {"negative index", with([](Proof& p) { p.index = -1; }), "negative Index"},
      {"short leaf hash", with([](Proof& p) { p.leaf_hash.pop_back(); }), "expected LeafHash size to be 32, got 31"},
      {"101 aunts", with([](Proof& p) { p.aunts.assign(101, Bytes(32)); }), "expected no more than 100 aunts, got 101"},
      {"long aunt", with([](Proof& p) { p.aunts.assign({Bytes(32), Bytes(33)}); }), "expected Aunts#1 size to be 32, got 33"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto result = c.proof.ValidateBasic();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), c.text);
  }
  // The accepting side: exactly 100 aunts pass, though a tree of 2 needs one, and so does index 7
  // with total 2.
  EXPECT_TRUE(with([](Proof& p) { p.aunts.assign(100, Bytes(32)); }).ValidateBasic().has_value());
  EXPECT_TRUE(with([](Proof& p) { p.index = 7; }).ValidateBasic().has_value());
}

TEST(MerkleProof, HasItsTextJsonAndProtobufForms) {
  Proof proof;
  proof.total = 2;
  proof.index = 1;
  proof.leaf_hash = {0x01, 0x02};
  proof.aunts = {{0xab, 0xcd}, {0x0e}};
  EXPECT_EQ(proof.String(), "Proof{\n  Aunts: [ABCD 0E]\n}");
  // The indent goes before each line except the first.
  EXPECT_EQ(proof.StringIndented("\t"), "Proof{\n\t  Aunts: [ABCD 0E]\n\t}");
  // The 64-bit numbers become JSON strings and the bytes base64: 01 02 is AQI=. These hashes are
  // far shorter than 32 bytes, so writing a proof does not validate it.
  EXPECT_EQ(libs::json::Marshal(proof).value(), R"({"total":"2","index":"1","leaf_hash":"AQI=","aunts":["q80=","Dg=="]})");
  proof.aunts.clear();
  EXPECT_EQ(proof.String(), "Proof{\n  Aunts: []\n}");
  EXPECT_EQ(libs::json::Marshal(proof).value(), R"({"total":"2","index":"1","leaf_hash":"AQI="})");

  // An empty aunt keeps its place in the message; dropping it would move later aunts to the wrong
  // level.
  proof.aunts = {{0xab}, {}};
  const auto message = proof.ToProto();
  EXPECT_EQ(message.total(), 2);
  EXPECT_EQ(message.index(), 1);
  EXPECT_EQ(message.leaf_hash(), std::string("\x01\x02"));
  ASSERT_EQ(message.aunts_size(), 2);
  EXPECT_EQ(message.aunts(0), std::string("\xab"));
  EXPECT_EQ(message.aunts(1), "");
}

}  // namespace
}  // namespace consensus::crypto::merkle
