/*
 * Checks the registered errors from table entry to gRPC message. The tests share the process-wide
 * table and expect the root errors to be in it before they run, so they do not call
 * RegisterRootErrors themselves. Entries added here stay for the rest of the process.
 */
#include "sdk/types/errors/errors.h"
#include "tests/support/program_stop.h"

#include <gtest/gtest.h>

namespace sdk::types::errors {
namespace {

// Samples both codespaces, including the lowest and highest codes of each, and compares the
// constant's kind with the table's keys.
TEST(RegisteredErrors, RootTableIsRegisteredAtStartup) {
  struct Case { const Error& err; const char* codespace; uint32_t code; const char* text; };
  const Case cases[] = {
      {ErrInternal, "undefined", 1, "internal"},
      {ErrStopIterating, "undefined", 2, "stop iterating"},
      {ErrPanic, "undefined", 111222, "panic"},
      {ErrTxDecode, "sdk", 2, "tx parse error"},
      {ErrUnknownAddress, "sdk", 9, "unknown address"},
      {ErrInvalidCoins, "sdk", 10, "invalid coins"},
      {ErrorInvalidSigner, "sdk", 24, "tx intended signer does not match the given signer"},
      {ErrPackAny, "sdk", 33, "failed packing protobuf message to Any"},
      {ErrLogic, "sdk", 35, "internal logic error"},
      {ErrAppConfig, "sdk", 40, "error in app.toml"},
      {ErrTxTimeout, "sdk", 42, "tx timeout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.err.text(), c.text);
    EXPECT_EQ(c.err.kind()->codespace, c.codespace);
    EXPECT_EQ(c.err.kind()->code, c.code);
    EXPECT_TRUE(IsRegistered(c.codespace, c.code));
  }
  // The codes just outside the root range of 2 to 42 must be free.
  EXPECT_FALSE(IsRegistered("sdk", 1));
  EXPECT_FALSE(IsRegistered("sdk", 43));
}

TEST(RegisteredErrors, WrappingKeepsTheMatch) {
  const Error empty = Wrap(ErrUnknownAddress, "addresses cannot be empty");
  EXPECT_EQ(empty.text(), "addresses cannot be empty: unknown address");
  EXPECT_TRUE(Is(empty, ErrUnknownAddress));
  EXPECT_FALSE(Is(empty, ErrInvalidAddress));

  // A second wrap puts its context in front, and the match must survive both levels.
  const Error again = Wrap(empty, "x");
  EXPECT_EQ(again.text(), "x: addresses cannot be empty: unknown address");
  EXPECT_TRUE(Is(again, ErrUnknownAddress));

  const Error formatted = Wrapf(ErrInvalidCoins, "{} and {}", "a", 7);
  EXPECT_EQ(formatted.text(), "a and 7: invalid coins");

  // The registered error sits two wraps deep in the second joined cause, so matching has to search
  // beyond the first.
  const Error joined = Error::Join({Error("plain"), again});
  EXPECT_TRUE(Is(joined, ErrUnknownAddress));
  EXPECT_FALSE(Is(Error("unknown address"), ErrUnknownAddress)) << "same text, no identity";
}

TEST(RegisteredErrors, WrappingAnAbsentErrorGivesNone) {
  // Success stays success; the context is dropped because there is no error to carry it.
  EXPECT_TRUE(Wrap(platform::Ok(), "context").has_value());
  const auto failed = Wrap(platform::Result<void>(ErrInvalidType), "context");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().text(), "context: invalid type");
}

TEST(RegisteredErrors, DuplicateRegistrationStops) {
  // The pair alone decides a clash. The new description differs, yet the message quotes the one
  // already in the table.
  EXPECT_PROGRAM_STOP(Register("sdk", 9, "something else"),
                      "error with code 9 is already registered: \"unknown address\"");
  // Registering the very same constant again is a clash too.
  EXPECT_THROW(Register(ErrInternal), platform::ProgramStop);
  // The same code in a fresh codespace is a different key.
  const Error fresh = Register("errors-test", 9, "say \"hi\"");
  EXPECT_TRUE(IsRegistered("errors-test", 9));
  // The quotes inside the description come out escaped in the message.
  EXPECT_PROGRAM_STOP(Register(fresh), R"(error with code 9 is already registered: "say \"hi\"")");
}

// Covers the paths through GRPCStatus: a registered error, wraps that lead to one, a wrap chain
// without one, and a plain error.
TEST(RegisteredErrors, GrpcStatus) {
  struct Case { Error err; const char* message; };
  const Error empty = Wrap(ErrUnknownAddress, "addresses cannot be empty");
  const Case cases[] = {
      {ErrUnknownAddress, "codespace sdk code 9: unknown address"},
      {ErrPanic, "codespace undefined code 111222: panic"},
      {empty, "codespace sdk code 9: unknown address: addresses cannot be empty"},
      {Wrap(empty, "x"), "codespace sdk code 9: unknown address: x"},
      {Wrap(Wrap(Error("root"), "inner"), "outer"), "outer"},
      {Error("plain"), "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The code is 2 in every case; only the message tells the errors apart.
    const GrpcStatus status = GRPCStatus(c.err);
    EXPECT_EQ(status.code, 2u);
    EXPECT_EQ(status.message, c.message);
  }
}

}  // namespace
}  // namespace sdk::types::errors
