/*
 * Keeps the process-wide table of registered errors and turns an error chain into a gRPC status.
 * Register fills the table and stops the program on a taken key; IsRegistered looks keys up.
 * Wrapping and GRPCStatus do not consult the table: they work from the kind an error carries and
 * from its causes.
 */
#include "sdk/types/errors/errors.h"

#include <map>
#include <memory>
#include <optional>

#include "platform/quote.h"

namespace sdk::types::errors {
namespace {

// "codespace:code" -> the registered error. Filled at start-up, read-only afterwards.
std::map<std::string, Error, std::less<>>& Table() {
  // Built on first use, so it exists whichever caller comes first.
  static std::map<std::string, Error, std::less<>> table;
  return table;
}

std::string Key(std::string_view codespace, uint32_t code) { return fmt::format("{}:{}", codespace, code); }

// The context of a wrap made by Error::Wrap ("context: cause"), or nothing when `err` is not one.
std::optional<std::string_view> WrapContext(const Error& err) {
  // A joined error with several causes has no single context to split off.
  if (err.causes().size() != 1) return std::nullopt;
  const std::string_view text = err.text();
  const std::string_view cause = err.causes().front().text();
  // The 2 stands for the ": " separator. For "x: unknown address" with cause "unknown address",
  // the head is "x: " and the context "x".
  if (text.size() < cause.size() + 2 || !text.ends_with(cause)) return std::nullopt;
  const std::string_view head = text.substr(0, text.size() - cause.size());
  if (!head.ends_with(": ")) return std::nullopt;
  return head.substr(0, head.size() - 2);
}

}  // namespace

Error New(std::string_view codespace, uint32_t code, std::string_view description) {
  return Error(std::make_shared<const platform::ErrorKind>(
      platform::ErrorKind{std::string(codespace), code, std::string(description)}));
}

void Register(const Error& err) {
  if (!err.kind()) platform::fatal("registering an error without codespace and code");
  const auto& kind = *err.kind();
  auto key = Key(kind.codespace, kind.code);
  auto& table = Table();
  // Looked up before inserting, because emplace would silently keep the old entry and the message
  // needs its description.
  if (const auto it = table.find(key); it != table.end()) {
    platform::fatal(fmt::format("error with code {} is already registered: {}", kind.code,
                                platform::quote(it->second.kind()->description)));
  }
  table.emplace(std::move(key), err);
}

Error Register(std::string_view codespace, uint32_t code, std::string_view description) {
  Error err = New(codespace, code, description);
  Register(err);
  return err;
}

bool IsRegistered(std::string_view codespace, uint32_t code) { return Table().contains(Key(codespace, code)); }

void RegisterRootErrors() {
  // Run this once per process: a second call would find "undefined:1" taken and stop the program.
  for (const Error* err : {&ErrInternal, &ErrStopIterating, &ErrPanic}) Register(*err);
  const Error* root[] = {
      &ErrTxDecode,        &ErrInvalidSequence,      &ErrUnauthorized,      &ErrInsufficientFunds,
      &ErrUnknownRequest,  &ErrInvalidAddress,       &ErrInvalidPubKey,     &ErrUnknownAddress,
      &ErrInvalidCoins,    &ErrOutOfGas,             &ErrMemoTooLarge,      &ErrInsufficientFee,
      &ErrTooManySignatures, &ErrNoSignatures,       &ErrJSONMarshal,       &ErrJSONUnmarshal,
      &ErrInvalidRequest,  &ErrTxInMempoolCache,     &ErrMempoolIsFull,     &ErrTxTooLarge,
      &ErrKeyNotFound,     &ErrWrongPassword,        &ErrorInvalidSigner,   &ErrorInvalidGasAdjustment,
      &ErrInvalidHeight,   &ErrInvalidVersion,       &ErrInvalidChainID,    &ErrInvalidType,
      &ErrTxTimeoutHeight, &ErrUnknownExtensionOptions, &ErrWrongSequence,  &ErrPackAny,
      &ErrUnpackAny,       &ErrLogic,                &ErrConflict,          &ErrNotSupported,
      &ErrNotFound,        &ErrIO,                   &ErrAppConfig,         &ErrInvalidGasLimit,
      &ErrTxTimeout,
  };
  for (const Error* err : root) Register(*err);
}

Error Wrap(const Error& err, std::string_view context) { return Error::Wrap(err, context); }

platform::Result<void> Wrap(const platform::Result<void>& result, std::string_view context) {
  if (result) return platform::Ok();
  return Wrap(result.error(), context);
}

GrpcStatus GRPCStatus(const Error& err) {
  // Handled first, as this also ends the recursion below, which is entered with a registered
  // error.
  if (err.kind()) {
    const auto& kind = *err.kind();
    return {kGrpcCodeUnknown, fmt::format("codespace {} code {}: {}", kind.codespace, kind.code, kind.description)};
  }
  const auto context = WrapContext(err);
  // Plain errors and joins of several causes report their whole text.
  if (!context) return {kGrpcCodeUnknown, err.text()};
  // The first registered error along the chain of causes decides the code and leads the message.
  for (const Error* cause = &err.causes().front();; cause = &cause->causes().front()) {
    // Contexts between this wrap and the registered error are dropped: "x" around "addresses
    // cannot be empty" around ErrUnknownAddress gives "codespace sdk code 9: unknown address: x".
    if (cause->kind()) {
      GrpcStatus status = GRPCStatus(*cause);
      status.message += ": ";
      status.message += *context;
      return status;
    }
    // The chain ends at an error with no cause or forks at one with several; neither is searched
    // further.
    if (cause->causes().size() != 1) break;
  }
  // Inner text is left out: "outer" around "inner" around a plain error gives just "outer".
  return {kGrpcCodeUnknown, std::string(*context)};
}

}  // namespace sdk::types::errors
