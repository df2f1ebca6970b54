/*
 * Pins the byte limits of description fields and the merge rule for updates. A table runs
 * EnsureLength at and just past each limit, comparing the full error text. The update tests then
 * cover the exact keep marker and show that the merged text is what gets measured.
 */
#include "sdk/x/staking/types/description.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/types/errors/errors.h"

namespace sdk::x::staking::types {
namespace {

namespace errors = sdk::types::errors;
using cosmos::staking::v1beta1::Description;

// Takes the fields in the order in which they are checked, so the position of an argument tells
// which error wins.
Description Make(std::string moniker, std::string identity, std::string website, std::string security_contact,
                 std::string details) {
  Description d;
  d.set_moniker(std::move(moniker));
  d.set_identity(std::move(identity));
  d.set_website(std::move(website));
  d.set_security_contact(std::move(security_contact));
  d.set_details(std::move(details));
  return d;
}

// `count` copies of "é", two bytes each in UTF-8.
std::string TwoByteCharacters(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "\xc3\xa9";
  return out;
}

TEST(EnsureLength, CountsBytesAndNamesTheFirstFieldTooLong) {
  struct Case {
    const char* why;
    Description description;
    const char* text;  // nullptr: passes
  };
  const std::string s70(70, 'm');
  // Each limit is tried at its exact value and at one byte more. The two-byte cases prove that
  // bytes count: 36 characters are below 70, but their 72 bytes are not. The case with two long
  // fields expects only the moniker error, as it is checked first.
  const Case cases[] = {
      {"every field at its limit",
       Make(s70, std::string(3000, 'i'), std::string(140, 'w'), std::string(140, 's'), std::string(280, 'd')),
       nullptr},
      {"30 two-byte characters (60 bytes)", Make(TwoByteCharacters(30), "", "", "", ""), nullptr},
      {"36 two-byte characters (72 bytes)", Make(TwoByteCharacters(36), "", "", "", ""),
       "invalid moniker length; got: 72, max: 70: invalid request"},
      {"moniker of 71 bytes, details too long as well",
       Make(std::string(71, 'm'), "", "", "", std::string(281, 'd')),
       "invalid moniker length; got: 71, max: 70: invalid request"},
      {"identity", Make("", std::string(3001, 'i'), "", "", ""),
       "invalid identity length; got: 3001, max: 3000: invalid request"},
      {"website", Make("", "", std::string(141, 'w'), "", ""),
       "invalid website length; got: 141, max: 140: invalid request"},
      {"security contact", Make("", "", "", std::string(141, 's'), ""),
       "invalid security contact length; got: 141, max: 140: invalid request"},
      {"details", Make("", "", "", "", std::string(281, 'd')),
       "invalid details length; got: 281, max: 280: invalid request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const CheckedDescription checked = EnsureLength(c.description);
    EXPECT_EQ(checked.description.SerializeAsString(), c.description.SerializeAsString())
        << "returned unchanged either way";
    if (c.text == nullptr) {
      EXPECT_TRUE(checked.result.has_value()) << checked.result.error().text();
    } else {
      // Stops here if there is no error, because the next lines read it.
      ASSERT_FALSE(checked.result.has_value());
      EXPECT_EQ(checked.result.error().text(), c.text);
      // Wrapping adds the detail in front, yet the error must still be recognised as
      // ErrInvalidRequest.
      EXPECT_TRUE(errors::Is(checked.result.error(), errors::ErrInvalidRequest));
    }
  }
}

TEST(UpdateDescription, KeepsOnlyWhatTheExactSentinelMarks) {
  const Description stored = Make("old moniker", "old identity", "old website", "old contact", "old details");
  // Mixes the three outcomes: the marker keeps the stored text, the empty identity clears it, and
  // "x" replaces it.
  const Description update = Make("[do-not-modify]", "", "[do-not-modify]", "x", "[do-not-modify]");
  const CheckedDescription merged = UpdateDescription(stored, update);
  ASSERT_TRUE(merged.result.has_value());
  EXPECT_EQ(merged.description.moniker(), "old moniker");
  EXPECT_EQ(merged.description.identity(), "");
  EXPECT_EQ(merged.description.website(), "old website");
  EXPECT_EQ(merged.description.security_contact(), "x");
  EXPECT_EQ(merged.description.details(), "old details");

  // Case, brackets and spacing are part of the sentinel.
  const Description near = Make("[DO-NOT-MODIFY]", "do-not-modify", " [do-not-modify]", "[do-not-modify] ", "");
  // None of these near misses equals the marker, so each is taken as literal new text and the
  // result equals the update byte for byte. The empty details likewise clear the stored ones.
  const CheckedDescription taken = UpdateDescription(stored, near);
  EXPECT_EQ(taken.description.SerializeAsString(), near.SerializeAsString());
}

TEST(UpdateDescription, ChecksTheMergedLengths) {
  const Description stored = Make(std::string(70, 'm'), "", "", "", "");
  // The marker pulls in the stored moniker of 70 bytes, so the length measured is 70, right at the
  // limit.
  const CheckedDescription kept = UpdateDescription(stored, Make("[do-not-modify]", "", "", "", ""));
  EXPECT_TRUE(kept.result.has_value());

  const Description too_long = Make(std::string(71, 'm'), "", "", "", "");
  // The stored moniker is short, so the failure comes from the new text alone. The caller still
  // receives the merged description and must look at the result before using it.
  const CheckedDescription merged = UpdateDescription(Make("a", "", "", "", ""), too_long);
  ASSERT_FALSE(merged.result.has_value());
  EXPECT_EQ(merged.result.error().text(), "invalid moniker length; got: 71, max: 70: invalid request");
  EXPECT_EQ(merged.description.moniker(), too_long.moniker()) << "the merge comes back with its error";
}

}  // namespace
}  // namespace sdk::x::staking::types
