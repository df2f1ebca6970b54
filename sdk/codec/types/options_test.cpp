/*
 * Reads the custom options back through the helpers from descriptors of compiled test messages,
 * which works only if the option extensions are linked in and understood. An absent option must
 * read as an empty list, an empty text or false.
 */
#include "sdk/codec/types/options.h"

#include <gtest/gtest.h>

#include "vyrop/test/codec.pb.h"
#include "vyrop/test/signing.pb.h"

namespace sdk::codec::types {
namespace {

TEST(Options, ReadBackFromGeneratedDescriptors) {
  using Signers = std::vector<std::string>;
  // The comparison is ordered, so "list" must come before "single" as declared.
  EXPECT_EQ(SignerFields(*vyrop::test::TwoSigners::descriptor()), (Signers{"list", "single"}));
  EXPECT_EQ(SignerFields(*vyrop::test::NoSigner::descriptor()), Signers{});

  const auto* holder = vyrop::test::Holder::descriptor();
  struct Case { const char* field; bool non_nullable; const char* custom; bool numeric; };
  // Nullability and custom type are independent: rate is numeric yet nullable, while label is
  // non-nullable without being numeric.
  const Case cases[] = {
      {"value", true, "", false},
      {"maybe", false, "", false},
      {"rate", false, "cosmossdk.io/math.LegacyDec", true},
      {"power", true, "cosmossdk.io/math.Int", true},
      {"label", true, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // Stops here on a misspelt field name, since the helpers take a reference.
    const auto* field = holder->FindFieldByName(c.field);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(IsNonNullable(*field), c.non_nullable);
    EXPECT_EQ(CustomType(*field), c.custom);
    EXPECT_EQ(IsNumericCustomType(*field), c.numeric);
  }
  const auto* validator = vyrop::test::ValidatorSigner::descriptor()->FindFieldByName("validator");
  EXPECT_EQ(Scalar(*validator), kScalarValidatorAddress);
  EXPECT_EQ(Scalar(*vyrop::test::NoSigner::descriptor()->FindFieldByName("address")), "");
}

}  // namespace
}  // namespace sdk::codec::types
