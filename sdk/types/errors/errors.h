// sdk/types/errors/errors.h — registered errors: codespace, code, description, gRPC status.
//
// A registered error is a platform::Error whose kind carries (codespace, code, description); its text is
// the description. Errors are declared as constants (`ErrInvalidCoins`, ...) and entered into the
// process-wide table by a registration function at start-up, which stops the program when a
// (codespace, code) pair is taken twice. Modules with their own codespace do the same:
//
//   inline const platform::Error ErrEmptyValidatorAddr = errors::New("staking", 2, "...");
//   void RegisterStakingErrors() { errors::Register(ErrEmptyValidatorAddr); ... }  // from startup()
//
// Callers return the constants as they are (`return errors::ErrInvalidCoins;`) or wrapped with context
// (`return errors::Wrapf(errors::ErrInvalidCoins, "{} is not a denomination", denom);`), and test them
// with errors::Is(err, errors::ErrInvalidCoins).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "platform/error.h"
#include "platform/result.h"

namespace sdk::types::errors {

using platform::Error;

// Every error of this system reports gRPC status Unknown.
inline constexpr uint32_t kGrpcCodeUnknown = 2;

inline constexpr std::string_view kUndefinedCodespace = "undefined";
inline constexpr std::string_view kRootCodespace = "sdk";

// A registered error value (not yet in the table). Its text is `description`.
Error New(std::string_view codespace, uint32_t code, std::string_view description);

// Enters `err` (made by New) into the process-wide table, keyed "codespace:code". A key already taken
// stops the program: "error with code %d is already registered: %q" (the existing description).
// Only start-up registers.
void Register(const Error& err);

// New followed by Register, for codespaces that have no constants of their own.
Error Register(std::string_view codespace, uint32_t code, std::string_view description);

// True when `key` ("sdk:9") is in the table.
bool IsRegistered(std::string_view codespace, uint32_t code);

// Registers the facility's own codespace "undefined", then the root codespace "sdk", in code order.
void RegisterRootErrors();

// "context: err", still matching every registered error `err` matches.
Error Wrap(const Error& err, std::string_view context);
// Absent stays absent: a success passes through unchanged.
platform::Result<void> Wrap(const platform::Result<void>& result, std::string_view context);

// Wrap with a context formatted by fmt.
template <typename... Args>
Error Wrapf(const Error& err, fmt::format_string<Args...> format, Args&&... args) {
  return Wrap(err, fmt::format(format, std::forward<Args>(args)...));
}

// True when `target` (a registered error) is `err` or stands anywhere in its chain of causes.
inline bool Is(const Error& err, const Error& target) { return target.kind() && platform::Is(err, *target.kind()); }

struct GrpcStatus {
  uint32_t code = kGrpcCodeUnknown;
  std::string message;
};

// A registered error: code 2 and "codespace %s code %d: %s". A wrap: the status of the first registered
// error along its chain of causes, its message followed by ": " and this wrap's context; with none in
// the chain, code 2 and the context alone. Any other error: code 2 and its text.
GrpcStatus GRPCStatus(const Error& err);

// The facility's own codespace.
inline const Error ErrInternal = New(kUndefinedCodespace, 1, "internal");
inline const Error ErrStopIterating = New(kUndefinedCodespace, 2, "stop iterating");
inline const Error ErrPanic = New(kUndefinedCodespace, 111222, "panic");

// The root codespace "sdk" (code 1 is not used).
inline const Error ErrTxDecode = New(kRootCodespace, 2, "tx parse error");
inline const Error ErrInvalidSequence = New(kRootCodespace, 3, "invalid sequence");
inline const Error ErrUnauthorized = New(kRootCodespace, 4, "unauthorized");
inline const Error ErrInsufficientFunds = New(kRootCodespace, 5, "insufficient funds");
inline const Error ErrUnknownRequest = New(kRootCodespace, 6, "unknown request");
inline const Error ErrInvalidAddress = New(kRootCodespace, 7, "invalid address");
inline const Error ErrInvalidPubKey = New(kRootCodespace, 8, "invalid pubkey");
inline const Error ErrUnknownAddress = New(kRootCodespace, 9, "unknown address");
inline const Error ErrInvalidCoins = New(kRootCodespace, 10, "invalid coins");
inline const Error ErrOutOfGas = New(kRootCodespace, 11, "out of gas");
inline const Error ErrMemoTooLarge = New(kRootCodespace, 12, "memo too large");
inline const Error ErrInsufficientFee = New(kRootCodespace, 13, "insufficient fee");
inline const Error ErrTooManySignatures = New(kRootCodespace, 14, "maximum number of signatures exceeded");
inline const Error ErrNoSignatures = New(kRootCodespace, 15, "no signatures supplied");
inline const Error ErrJSONMarshal = New(kRootCodespace, 16, "failed to marshal JSON bytes");
inline const Error ErrJSONUnmarshal = New(kRootCodespace, 17, "failed to unmarshal JSON bytes");
inline const Error ErrInvalidRequest = New(kRootCodespace, 18, "invalid request");
inline const Error ErrTxInMempoolCache = New(kRootCodespace, 19, "tx already in mempool");
inline const Error ErrMempoolIsFull = New(kRootCodespace, 20, "mempool is full");
inline const Error ErrTxTooLarge = New(kRootCodespace, 21, "tx too large");
inline const Error ErrKeyNotFound = New(kRootCodespace, 22, "key not found");
inline const Error ErrWrongPassword = New(kRootCodespace, 23, "invalid account password");
inline const Error ErrorInvalidSigner = New(kRootCodespace, 24, "tx intended signer does not match the given signer");
inline const Error ErrorInvalidGasAdjustment = New(kRootCodespace, 25, "invalid gas adjustment");
inline const Error ErrInvalidHeight = New(kRootCodespace, 26, "invalid height");
inline const Error ErrInvalidVersion = New(kRootCodespace, 27, "invalid version");
inline const Error ErrInvalidChainID = New(kRootCodespace, 28, "invalid chain-id");
inline const Error ErrInvalidType = New(kRootCodespace, 29, "invalid type");
inline const Error ErrTxTimeoutHeight = New(kRootCodespace, 30, "tx timeout height");
inline const Error ErrUnknownExtensionOptions = New(kRootCodespace, 31, "unknown extension options");
inline const Error ErrWrongSequence = New(kRootCodespace, 32, "incorrect account sequence");
inline const Error ErrPackAny = New(kRootCodespace, 33, "failed packing protobuf message to Any");
inline const Error ErrUnpackAny = New(kRootCodespace, 34, "failed unpacking protobuf message from Any");
inline const Error ErrLogic = New(kRootCodespace, 35, "internal logic error");
inline const Error ErrConflict = New(kRootCodespace, 36, "conflict");
inline const Error ErrNotSupported = New(kRootCodespace, 37, "feature not supported");
inline const Error ErrNotFound = New(kRootCodespace, 38, "not found");
inline const Error ErrIO = New(kRootCodespace, 39, "internal IO error");
inline const Error ErrAppConfig = New(kRootCodespace, 40, "error in app.toml");
inline const Error ErrInvalidGasLimit = New(kRootCodespace, 41, "invalid gas limit");
inline const Error ErrTxTimeout = New(kRootCodespace, 42, "tx timeout");

}  // namespace sdk::types::errors
