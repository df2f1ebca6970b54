/*
 * Pins the behaviour of transactions, their lists and their inclusion proofs against fixed hashes,
 * hand-counted sizes and exact error texts. The proof cases take a proof out of a list, check it
 * against that list's own root, then damage a fresh copy per case to see which error comes first.
 * Positions outside a list are expected to stop the program, so those cases match the stop message
 * instead of an error result.
 */
#include "consensus/types/tx.h"

#include <gtest/gtest.h>

#include <string>

#include "consensus/libs/json/json.h"
#include "consensus/libs/protoio/protoio.h"
#include "platform/hex.h"
#include "tests/support/program_stop.h"

namespace consensus::types {
namespace {

using platform::Bytes;

Tx Text(std::string_view text) { return Tx(platform::AsBytes(text)); }

// Transaction `i` is i % 7 + 1 copies of the byte `i`: 0 gives 00, 8 gives 08 08, and 13 gives
// seven bytes of 0d. The fill byte keeps them distinct for `n` up to 256.
Txs Numbered(size_t n) {
  Txs txs;
  for (size_t i = 0; i < n; ++i) txs.Append(Tx(Bytes(i % 7 + 1, static_cast<uint8_t>(i))));
  return txs;
}

std::string Upper(platform::ByteView bytes) { return platform::hex::EncodeUpper(bytes); }

TEST(Tx, HashesKeysAndPrints) {
  const Tx a = Text("a");
  EXPECT_EQ(Upper(a.Hash()), "CA978112CA1BBDCAFAC231B39A23DC4DA786EFF8147C4E72B9807785AFEE48BB");
  const TxKey key = a.Key();
  EXPECT_EQ(Bytes(key.begin(), key.end()), a.Hash());
  EXPECT_EQ(a.String(), "Tx{61}");
  EXPECT_EQ(Tx().String(), "Tx{}");
}

TEST(Txs, HashesTheHashesOfTheTransactions) {
  // With no leaves the root is SHA-256 of the empty input, not an empty value.
  EXPECT_EQ(Upper(Txs().Hash()), "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
  // The leaf hash of a's hash, not of a itself.
  EXPECT_EQ(Upper(Txs({Text("a")}).Hash()), "A23BD5B06DA9048238A65B3F1D9D0B9E15FAE3DDE262688E6489AA4C763D1820");
}

TEST(Txs, FindsByBytesAndByHash) {
  // "x" is listed twice so that Index has to choose: it answers 0, not 2.
  const Txs txs({Text("x"), Text("y"), Text("x")});
  EXPECT_EQ(txs.Index(Text("x")), 0);
  EXPECT_EQ(txs.Index(Text("y")), 1);
  EXPECT_EQ(txs.Index(Text("z")), -1);
  EXPECT_EQ(txs.Index(Tx()), -1);
  EXPECT_EQ(txs.IndexByHash(Text("y").Hash()), 1);
  EXPECT_EQ(txs.IndexByHash(Text("z").Hash()), -1);
  // A 31-byte prefix of a listed hash must not match, so the length counts as well as the bytes.
  Bytes short_hash = Text("x").Hash();
  short_hash.pop_back();
  EXPECT_EQ(txs.IndexByHash(short_hash), -1);
  EXPECT_EQ(txs.IndexByHash({}), -1);
}

TEST(Txs, OrdersByteWise) {
  Txs txs({Text("ab"), Text("a"), Text("b"), Text("\xff")});
  EXPECT_EQ(txs.Len(), 4u);
  EXPECT_FALSE(txs.Less(0, 1)) << "a proper prefix sorts first";
  EXPECT_TRUE(txs.Less(1, 0));
  EXPECT_TRUE(txs.Less(0, 2));
  // As a signed char 0xff would be -1 and sort before "b" (0x62).
  EXPECT_TRUE(txs.Less(2, 3)) << "bytes compare unsigned";
  EXPECT_FALSE(txs.Less(1, 1));
  txs.Swap(0, 3);
  EXPECT_EQ(txs[0], Text("\xff"));
  EXPECT_EQ(txs[3], Text("ab"));
  EXPECT_PROGRAM_STOP(txs.Swap(0, 4), "Txs.Swap: index 0 or 4 out of range for 4 transactions");
  EXPECT_PROGRAM_STOP(txs.Less(4, 0), "Txs.Less: index 4 or 0 out of range for 4 transactions");
}

TEST(Txs, SharesTheBytesOfItsTransactions) {
  const Txs txs({Text("one"), Text("two")});
  const auto views = txs.ToSliceOfBytes();
  ASSERT_EQ(views.size(), 2u);
  // Equal data pointers prove that nothing was copied, so a view lasts only as long as `txs` keeps
  // its bytes.
  EXPECT_EQ(views[1].data(), txs[1].Bytes().data());
  EXPECT_EQ(views[1].size(), 3u);
}

TEST(Txs, CountsTheirEncodedSize) {
  EXPECT_EQ(ComputeProtoSizeForTxs(Txs()), 0);
  EXPECT_EQ(ComputeProtoSizeForTxs(Txs({Text("abc")})), 5);
  // A length above 127 needs a two-byte varint: 1 + 2 + 200 = 203.
  EXPECT_EQ(ComputeProtoSizeForTxs(Txs({Tx(Bytes(200))})), 203);
  // 127 is the last length with a one-byte varint, giving 1 + 1 + 127 = 129, and 128 the first
  // with two, giving 1 + 2 + 128 = 131. An empty transaction still costs its tag and a zero
  // length, 2 bytes.
  EXPECT_EQ(ComputeProtoSizeForTxs(Txs({Tx(Bytes(127)), Tx(Bytes(128)), Tx()})), 129 + 131 + 2);

  // The size is the encoding of the transactions as a block's data.
  const Txs txs({Text("abc"), Tx(Bytes(200, 1)), Tx(), Tx(Bytes(20000, 2))});
  tendermint::types::Data data;
  for (const auto& tx : txs) data.add_txs(std::string(tx.Bytes().begin(), tx.Bytes().end()));
  EXPECT_EQ(ComputeProtoSizeForTxs(txs), static_cast<int64_t>(libs::protoio::MarshalDeterministic(data)->size()));

  const Txs abc({Text("abc")});
  EXPECT_TRUE(abc.Validate(5).has_value());
  EXPECT_EQ(abc.Validate(4).error().text(), "transaction data size exceeds maximum 4");
  EXPECT_TRUE(Txs().Validate(0).has_value());
  // The sizes are 5 and 4, so a limit of 9 is met exactly and 8 is exceeded only at the second
  // transaction.
  const Txs two({Text("abc"), Text("de")});
  EXPECT_TRUE(two.Validate(9).has_value());
  EXPECT_EQ(two.Validate(8).error().text(), "transaction data size exceeds maximum 8");
}

TEST(TxProof, EveryProofOfOneToAHundredTransactionsValidates) {
  for (size_t n = 1; n <= 100; ++n) {
    SCOPED_TRACE(n);
    const Txs txs = Numbered(n);
    const Bytes root = txs.Hash();
    Bytes other = root;
    other[31] ^= 0x80;
    for (size_t i = 0; i < n; ++i) {
      const TxProof proof = txs.Proof(i);
      ASSERT_EQ(proof.root_hash.Bytes(), root);
      ASSERT_EQ(proof.data, txs[i]);
      ASSERT_EQ(proof.Leaf(), txs[i].Hash());
      ASSERT_TRUE(proof.Validate(root).has_value()) << i;
      ASSERT_EQ(proof.Validate(other).error().text(), "proof matches different data hash");
    }
  }
}

TEST(TxProof, RefusesInItsOrder) {
  const Txs txs = Numbered(5);
  const Bytes root = txs.Hash();
  const TxProof good = txs.Proof(3);
  auto with = [&](auto change) {
    TxProof proof = good;
    change(proof);
    return proof;
  };
  struct Case {
    const char* why;
    TxProof proof;
    const char* text;
  };
  // The first two cases carry a second fault that a later check would refuse, so they pin the
  // order of the checks and not only their texts.
  const Case cases[] = {
      {"another root first", with([](TxProof& p) { p.root_hash = libs::bytes::HexBytes(Bytes(32)); p.proof.index = -1; }),
       "proof matches different data hash"},
      {"negative index", with([](TxProof& p) { p.proof.index = -1; p.proof.total = 0; }), "proof index cannot be negative"},
      {"zero total", with([](TxProof& p) { p.proof.total = 0; }), "proof total must be positive"},
      {"changed data", with([](TxProof& p) { p.data = Tx(platform::AsBytes("changed")); }), "proof is not internally consistent"},
      {"another position", with([](TxProof& p) { p.proof.index = 2; }), "proof is not internally consistent"},
      {"lost aunt", with([](TxProof& p) { p.proof.aunts.pop_back(); }), "proof is not internally consistent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto result = c.proof.Validate(root);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), c.text);
  }
}

TEST(TxProof, StopsForAnIndexOutsideTheList) {
  EXPECT_PROGRAM_STOP(Txs().Proof(0), "Txs.Proof: index 0 out of range for 0 transactions");
  EXPECT_PROGRAM_STOP(Numbered(3).Proof(3), "Txs.Proof: index 3 out of range for 3 transactions");
}

TEST(TxProof, HasItsProtobufAndJsonForms) {
  const Txs txs({Text("a"), Text("b")});
  const TxProof proof = txs.Proof(1);
  const auto message = proof.ToProto();
  EXPECT_EQ(message.root_hash(), std::string(proof.root_hash.Bytes().begin(), proof.root_hash.Bytes().end()));
  EXPECT_EQ(message.data(), "b");
  ASSERT_TRUE(message.has_proof());
  EXPECT_EQ(message.proof().total(), 2);
  EXPECT_EQ(message.proof().index(), 1);
  ASSERT_EQ(message.proof().aunts_size(), 1);

  auto json = libs::json::Marshal(proof);
  ASSERT_TRUE(json.has_value());
  // Searching from position 0 only makes this a prefix test, so the rest of the proof is not
  // compared. "Yg==" is the base64 of "b".
  EXPECT_EQ(json->rfind("{\"root_hash\":\"" + proof.root_hash.String() + "\",\"data\":\"Yg==\",\"proof\":{\"total\":\"2\",\"index\":\"1\",", 0),
            0u)
      << *json;
}

}  // namespace
}  // namespace consensus::types
