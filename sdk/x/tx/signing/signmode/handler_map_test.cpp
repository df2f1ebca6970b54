/*
 * Checks the text form and standard list of sign modes, then how HandlerMap picks its default,
 * replaces handlers, forwards answers and refuses. FixedHandler returns its tag as the sign bytes,
 * so the bytes reveal which handler was asked.
 */
#include "sdk/x/tx/signing/signmode/handler_map.h"
#include "tests/support/program_stop.h"

#include <gtest/gtest.h>

namespace sdk::x::tx::signing::signmode {
namespace {
namespace v1beta1 = cosmos::tx::signing::v1beta1;

// Answers with its mode and a tag, so a test can tell which handler served a request.
class FixedHandler : public SignModeHandler {
 public:
  FixedHandler(SignMode mode, std::string tag) : mode_(mode), tag_(std::move(tag)) {}
  platform::Result<platform::Bytes> GetSignBytes(const CallContext&, const SignerData& signer,
                                                 const TxData&) const override {
    // The signer address doubles as a switch, letting a test make the handler fail without another
    // class.
    if (signer.Address == "fail") return platform::Error("handler failed");
    return platform::ToBytes(tag_);
  }
  SignMode Mode() const override { return mode_; }

 private:
  SignMode mode_;
  std::string tag_;
};

// Takes a plain int so that tests can write modes by number.
std::shared_ptr<const SignModeHandler> Handler(int mode, std::string tag = "") {
  return std::make_shared<FixedHandler>(static_cast<SignMode>(mode), std::move(tag));
}

TEST(SignMode, TextFormIsTheNameOrTheDigits) {
  struct Case { int mode; const char* text; };
  const Case cases[] = {
      {0, "SIGN_MODE_UNSPECIFIED"}, {1, "SIGN_MODE_DIRECT"}, {2, "SIGN_MODE_TEXTUAL"},
      {3, "SIGN_MODE_DIRECT_AUX"}, {127, "SIGN_MODE_LEGACY_AMINO_JSON"}, {191, "SIGN_MODE_EIP_191"},
      {4, "4"}, {5, "5"}, {-1, "-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(SignModeText(static_cast<SignMode>(c.mode)), c.text) << c.mode;
}

TEST(SignMode, StandardModesInOrder) {
  const auto modes = StandardSignModes();
  ASSERT_EQ(modes.size(), 3u);
  EXPECT_EQ(modes[0], v1beta1::SIGN_MODE_DIRECT);
  EXPECT_EQ(modes[1], v1beta1::SIGN_MODE_DIRECT_AUX);
  EXPECT_EQ(modes[2], v1beta1::SIGN_MODE_LEGACY_AMINO_JSON);
}

TEST(HandlerMap, DefaultIsTheFirstAndModesKeepTheirOrder) {
  const HandlerMap map({Handler(1), Handler(3), Handler(127)});
  EXPECT_EQ(map.DefaultMode(), v1beta1::SIGN_MODE_DIRECT);
  EXPECT_EQ(map.SupportedModes(), (std::vector<SignMode>{v1beta1::SIGN_MODE_DIRECT, v1beta1::SIGN_MODE_DIRECT_AUX,
                                                         v1beta1::SIGN_MODE_LEGACY_AMINO_JSON}));
}

// Mode 3 is registered twice around mode 1. The default stays 3, the list has three entries, and
// the bytes are those of the second handler for 3.
TEST(HandlerMap, LaterHandlerOfAModeAnswersAndTheModeIsListedTwice) {
  const HandlerMap map({Handler(3, "first"), Handler(1, "direct"), Handler(3, "second")});
  EXPECT_EQ(map.DefaultMode(), v1beta1::SIGN_MODE_DIRECT_AUX);
  EXPECT_EQ(map.SupportedModes().size(), 3u);
  const auto bytes = map.GetSignBytes(CallContext{}, v1beta1::SIGN_MODE_DIRECT_AUX, {}, {});
  ASSERT_TRUE(bytes);
  EXPECT_EQ(platform::ToString(*bytes), "second");
}

// The mode is served but its handler fails. The error text must arrive as the handler wrote it,
// with no prefix from the map.
TEST(HandlerMap, PassesTheHandlersAnswerUnchanged) {
  const HandlerMap map({Handler(1, "direct")});
  SignerData signer;
  signer.Address = "fail";
  const auto failed = map.GetSignBytes(CallContext{}, v1beta1::SIGN_MODE_DIRECT, signer, {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "handler failed");
}

// None of the three modes asked for is registered. Mode 5 has no name, so its digits appear in the
// text.
TEST(HandlerMap, UnsupportedModeNamesTheMode) {
  const HandlerMap map({Handler(1), Handler(3), Handler(127)});
  struct Case { int mode; const char* text; };
  const Case cases[] = {
      {2, "unsuppored sign mode SIGN_MODE_TEXTUAL"},
      {5, "unsuppored sign mode 5"},
      {191, "unsuppored sign mode SIGN_MODE_EIP_191"},
  };
  // The signer and transaction data stay empty, because the refusal happens before a handler sees
  // them.
  for (const auto& c : cases) {
    const auto bytes = map.GetSignBytes(CallContext{}, static_cast<SignMode>(c.mode), {}, {});
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().text(), c.text);
  }
}

// The second list starts with a valid handler, so the null check has to reach the later slots too.
TEST(HandlerMap, EmptyListOrEmptySlotStops) {
  EXPECT_PROGRAM_STOP(HandlerMap({}), "no handlers");
  EXPECT_PROGRAM_STOP(HandlerMap({Handler(1), nullptr}), "nil handler");
}

}  // namespace
}  // namespace sdk::x::tx::signing::signmode
