/*
 * Checks that a message put into an envelope comes out unchanged under the same case, and that an
 * envelope with no case set gives the fixed error text. Some envelopes pass through their
 * serialized form first, to cover what a peer would send.
 */
#include "consensus/p2p/envelopes.h"

#include <gtest/gtest.h>

namespace consensus::p2p {
namespace {

// The entries differ only in port, so a lost or swapped entry changes the serialized bytes.
tendermint::p2p::PexAddrs TwoAddrs() {
  tendermint::p2p::PexAddrs addrs;
  for (const uint32_t port : {26656u, 26657u}) {
    auto* addr = addrs.add_addrs();
    addr->set_id("a1b2");
    addr->set_ip("10.0.0.1");
    addr->set_port(port);
  }
  return addrs;
}

TEST(PexEnvelope, WrapsAndUnwrapsEachCase) {
  const auto addrs = TwoAddrs();
  // Wrap takes its argument by value, so `addrs` stays intact for the comparison below.
  auto envelope = Wrap(addrs);
  ASSERT_EQ(envelope.sum_case(), tendermint::p2p::Message::kPexAddrs);
  auto inner = Unwrap(envelope);
  ASSERT_TRUE(inner.has_value());
  ASSERT_TRUE(std::holds_alternative<tendermint::p2p::PexAddrs>(*inner));
  EXPECT_EQ(std::get<tendermint::p2p::PexAddrs>(*inner).SerializeAsString(), addrs.SerializeAsString());

  // An empty request is still a set case, on the wire as well.
  tendermint::p2p::Message read;
  ASSERT_TRUE(read.ParseFromString(Wrap(tendermint::p2p::PexRequest()).SerializeAsString()));
  auto request = Unwrap(read);
  ASSERT_TRUE(request.has_value());
  EXPECT_TRUE(std::holds_alternative<tendermint::p2p::PexRequest>(*request));
}

TEST(MempoolEnvelope, WrapsAndUnwraps) {
  tendermint::mempool::Txs txs;
  txs.add_txs("tx one");
  // The explicit length keeps the zero byte; without it the string would end there and be empty.
  txs.add_txs(std::string("\0", 1));
  auto inner = Unwrap(Wrap(txs));
  ASSERT_TRUE(inner.has_value());
  EXPECT_EQ(inner->SerializeAsString(), txs.SerializeAsString());
}

TEST(Envelopes, WithoutACaseFail) {
  // A case number the schema lacks reads as an unknown field, leaving the envelope empty.
  const std::string unknown_case("\x1a\x00", 2);
  tendermint::p2p::Message pex;
  // Parsing succeeds because protobuf keeps fields it does not know instead of failing.
  ASSERT_TRUE(pex.ParseFromString(unknown_case));
  tendermint::mempool::Message mempool;
  ASSERT_TRUE(mempool.ParseFromString(unknown_case));

  // A fresh envelope and one holding just an unknown field both report SUM_NOT_SET, so they share
  // one error.
  for (const auto& envelope : {tendermint::p2p::Message(), pex}) {
    auto inner = Unwrap(envelope);
    ASSERT_FALSE(inner.has_value());
    EXPECT_EQ(inner.error().text(), "unknown pex message: <nil>");
  }
  for (const auto& envelope : {tendermint::mempool::Message(), mempool}) {
    auto inner = Unwrap(envelope);
    ASSERT_FALSE(inner.has_value());
    EXPECT_EQ(inner.error().text(), "unknown message: <nil>");
  }
}

}  // namespace
}  // namespace consensus::p2p
