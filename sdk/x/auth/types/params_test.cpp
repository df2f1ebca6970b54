/*
 * Checks the auth parameters through their record. A baseline of five non-zero values is altered
 * case by case, and Validate has to report the first broken rule in its own order, which is not
 * the field order. The derived secp256r1 cost is tried at its rounding edges. The last test writes
 * through the pairs and reads the result back from the Params they are bound to.
 */
#include "sdk/x/auth/types/params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sdk::x::auth::types {
namespace {

namespace pb = ::cosmos::auth::v1beta1;
using sdk::types::ParamValue;

// Five different non-zero values, so a pair bound to the wrong field shows up as a wrong number.
pb::Params ValidRecord() {
  pb::Params p;
  p.set_max_memo_characters(256);
  p.set_tx_sig_limit(7);
  p.set_tx_size_cost_per_byte(10);
  p.set_sig_verify_cost_ed25519(590);
  p.set_sig_verify_cost_secp256k1(1000);
  return p;
}

// Cases with two zero fields settle which rule runs first, since one error comes back: with memo
// and signature limit both zero, the signature limit is named, although memo is the earlier field.
TEST(AuthParams, ValidateChecksInItsOwnOrder) {
  using Change = void (*)(pb::Params&);
  struct Case {
    const char* why;
    Change change;
    const char* text;  // nullptr: passes
  };
  const Case cases[] = {
      {"all non-zero", [](pb::Params&) {}, nullptr},
      {"all at one",
       [](pb::Params& p) {
         // Starts from an empty record so that no baseline value remains; one is the smallest
         // value that passes.
         p = pb::Params();
         p.set_max_memo_characters(1);
         p.set_tx_sig_limit(1);
         p.set_tx_size_cost_per_byte(1);
         p.set_sig_verify_cost_ed25519(1);
         p.set_sig_verify_cost_secp256k1(1);
       },
       nullptr},
      {"everything zero", [](pb::Params& p) { p = pb::Params(); }, "invalid tx signature limit: 0"},
      {"memo and signature limit zero",
       [](pb::Params& p) {
         p.set_max_memo_characters(0);
         p.set_tx_sig_limit(0);
       },
       "invalid tx signature limit: 0"},
      {"ed25519 before secp256k1",
       [](pb::Params& p) {
         p.set_sig_verify_cost_secp256k1(0);
         p.set_sig_verify_cost_ed25519(0);
       },
       "invalid ED25519 signature verification cost: 0"},
      {"secp256k1 before memo",
       [](pb::Params& p) {
         p.set_max_memo_characters(0);
         p.set_sig_verify_cost_secp256k1(0);
       },
       "invalid SECK256k1 signature verification cost: 0"},
      {"memo before size cost",
       [](pb::Params& p) {
         p.set_tx_size_cost_per_byte(0);
         p.set_max_memo_characters(0);
       },
       "invalid max memo characters: 0"},
      {"size cost alone", [](pb::Params& p) { p.set_tx_size_cost_per_byte(0); }, "invalid tx size cost per byte: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    pb::Params record = ValidRecord();
    c.change(record);
    auto valid = Params(record).Validate();
    if (c.text == nullptr) {
      // gtest evaluates the streamed text only when the expectation fails, so the error is not
      // read from a passing result.
      EXPECT_TRUE(valid.has_value()) << valid.error().text();
    } else {
      ASSERT_FALSE(valid.has_value());
      EXPECT_EQ(valid.error().text(), c.text);
    }
  }
}

TEST(AuthParams, Secp256r1CostIsHalfRoundedDown) {
  pb::Params record;
  // Integer division drops the remainder: 1001 / 2 gives 500 and 1 / 2 gives 0. The last input is
  // the largest uint64; adding one before halving would wrap to 0 there.
  for (auto [k1, r1] : {std::pair<uint64_t, uint64_t>{1001, 500},
                        {1000, 500},
                        {1, 0},
                        {0, 0},
                        {18446744073709551615ull, 9223372036854775807ull}}) {
    record.set_sig_verify_cost_secp256k1(k1);
    EXPECT_EQ(Params(record).SigVerifyCostSecp256r1(), r1) << k1;
  }
}

TEST(AuthParams, ParamSetPairsBindTheFieldsInOrder) {
  // Needs a name and must outlive `pairs`, which point into its record.
  Params params(ValidRecord());
  auto pairs = params.ParamSetPairs();
  std::vector<std::string> keys;
  for (const auto& pair : pairs) keys.push_back(pair.Key());
  EXPECT_EQ(keys, (std::vector<std::string>{"MaxMemoCharacters", "TxSigLimit", "TxSizeCostPerByte",
                                            "SigVerifyCostED25519", "SigVerifyCostSecp256k1"}));

  const uint64_t current[] = {256, 7, 10, 590, 1000};
  const char* zero_text[] = {"invalid max memo characters: 0", "invalid tx signature limit: 0",
                             "invalid tx size cost per byte: 0", "invalid ED25519 signature verification cost: 0",
                             "invalid SECK256k1 signature verification cost: 0"};
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(pairs[i].Key());
    EXPECT_EQ(std::get<uint64_t>(*pairs[i].Value()), current[i]);
    // Writes 100 through the first pair up to 104 through the fifth, so the reads after the loop
    // show which field each one reached.
    ASSERT_TRUE(pairs[i].SetValue(ParamValue(uint64_t{100 + i})).has_value());
    // Validate judges the value handed in, not the bound field: the field already holds 100 + i,
    // yet zero is refused here.
    EXPECT_EQ(pairs[i].Validate(ParamValue(uint64_t{0})).error().text(), zero_text[i]);
    EXPECT_TRUE(pairs[i].Validate(ParamValue(uint64_t{1})).has_value());
    EXPECT_EQ(pairs[i].Validate(ParamValue(uint32_t{5})).error().text(), "invalid parameter type: uint32");
  }
  const pb::Params& r = params.record();
  EXPECT_EQ(r.max_memo_characters(), 100u);
  EXPECT_EQ(r.tx_sig_limit(), 101u);
  EXPECT_EQ(r.tx_size_cost_per_byte(), 102u);
  EXPECT_EQ(r.sig_verify_cost_ed25519(), 103u);
  EXPECT_EQ(r.sig_verify_cost_secp256k1(), 104u);
}

}  // namespace
}  // namespace sdk::x::auth::types
