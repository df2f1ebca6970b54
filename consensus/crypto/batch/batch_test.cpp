/*
 * Checks the choice by the concrete class behind the returned base pointer, which alone would not
 * tell one verifier from the other. The keys are filler bytes, as only their type counts;
 * secp256k1 and hybrid keys must give null.
 */
#include "consensus/crypto/batch/batch.h"

#include <gtest/gtest.h>

#include "consensus/crypto/ed25519/ed25519.h"
#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/crypto/secp256k1/secp256k1.h"
#include "consensus/crypto/sr25519/sr25519.h"

namespace consensus::crypto::batch {
namespace {

TEST(CreateBatchVerifier, ByKeyType) {
  const ed25519::PubKey ed(platform::Bytes(32, 1));
  const sr25519::PubKey sr(platform::Bytes(32, 0));
  const secp256k1::PubKey k1(platform::Bytes(33, 2));
  EXPECT_NE(dynamic_cast<ed25519::BatchVerifier*>(CreateBatchVerifier(ed).get()), nullptr);
  EXPECT_NE(dynamic_cast<sr25519::BatchVerifier*>(CreateBatchVerifier(sr).get()), nullptr);
  EXPECT_EQ(CreateBatchVerifier(k1), nullptr);
  EXPECT_EQ(CreateBatchVerifier(hybrid::PubKey(platform::Bytes(1985))), nullptr);
}

}  // namespace
}  // namespace consensus::crypto::batch
