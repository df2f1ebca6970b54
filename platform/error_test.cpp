/*
 * Checks that combining errors yields the expected text while Is still finds the registered
 * identity underneath, that Result carries a value or an error through nested calls, and that
 * fatal throws ProgramStop.
 */
#include "platform/error.h"

#include <gtest/gtest.h>

#include "platform/result.h"

namespace platform {
namespace {

TEST(Error, WrapPutsContextFirstAndKeepsIdentity) {
  auto kind = std::make_shared<const ErrorKind>(ErrorKind{"sdk", 5, "insufficient funds"});
  Error wrapped = Error::Wrap(Error::Wrap(Error(kind), "inner"), "outer");
  EXPECT_EQ(wrapped.text(), "outer: inner: insufficient funds");
  EXPECT_TRUE(Is(wrapped, *kind));
  EXPECT_FALSE(Is(wrapped, ErrorKind{"sdk", 6, "x"}));
  // Equal text is not enough: an error built from a string has no kind.
  EXPECT_FALSE(Is(Error("insufficient funds"), *kind));
}

TEST(Error, WithCauseKeepsItsOwnTextAndTheIdentityBelow) {
  auto kind = std::make_shared<const ErrorKind>(ErrorKind{"sdk", 5, "insufficient funds"});
  Error err = Error::WithCause("it errored insufficient funds", Error(kind));
  EXPECT_EQ(err.text(), "it errored insufficient funds");
  EXPECT_TRUE(Is(err, *kind));
}

TEST(Error, JoinSeparatesByLineFeedAndFindsEveryMember) {
  ErrorKind kind{"tx", 2, "d"};
  Error joined = Error::Join({Error("a"), Error(std::make_shared<const ErrorKind>(kind))});
  EXPECT_EQ(joined.text(), "a\nd");
  EXPECT_TRUE(Is(joined, kind));
}

Result<int> Half(int n) {
  if (n % 2) return Error("odd");
  return n / 2;
}

Result<int> Quarter(int n) {
  auto half = Half(n);
  if (!half) return Error::Wrap(half.error(), "quarter");
  return Half(*half);
}

TEST(Result, CarriesValueOrError) {
  EXPECT_EQ(*Quarter(8), 2);
  // Half(6) gives 3, so the second Half fails and its error is returned without the "quarter"
  // context; for 3 the first call fails and is wrapped.
  EXPECT_EQ(Quarter(6).error().text(), "odd");
  EXPECT_EQ(Quarter(3).error().text(), "quarter: odd");
}

TEST(Fatal, ThrowsProgramStop) {
  EXPECT_THROW(fatal("boom"), ProgramStop);
}

}  // namespace
}  // namespace platform
