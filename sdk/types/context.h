// sdk/types/context.h — the chain's execution context as module rules see it: a gas meter to charge.
//
// The chain builds the context; this system builds none. A rule takes the caller's context, which is
// either the execution context itself or a context that holds one under kSdkContextKey, and charges
// gas through it:
//   const ExecutionContext& exec = UnwrapSDKContext(ctx);
//   VYROP_TRY(exec.GasMeter().ConsumeGas(10, "send authorization"));
#pragma once
#include <any>
#include <cstdint>
#include <string_view>

#include "platform/result.h"

namespace sdk::types {

using Gas = uint64_t;

// Counts the gas an operation uses against its limit.
class GasMeter {
 public:
  virtual ~GasMeter() = default;
  // Charges `amount` for what `descriptor` names. A meter at its limit fails; the caller returns that
  // error as it is.
  virtual platform::Result<void> ConsumeGas(Gas amount, std::string_view descriptor) = 0;
};

// The key under which a caller's context holds the execution context.
inline constexpr std::string_view kSdkContextKey = "sdk-context";

class ExecutionContext;

// The caller's context: values under keys, or the execution context itself.
class Context {
 public:
  virtual ~Context() = default;
  // This context as the execution context, or null when it is not one.
  virtual const ExecutionContext* AsExecutionContext() const { return nullptr; }
  // The value held under `key`; empty when none.
  virtual std::any Value(std::string_view key) const = 0;
};

class ExecutionContext : public Context {
 public:
  const ExecutionContext* AsExecutionContext() const override { return this; }
  std::any Value(std::string_view) const override { return {}; }
  // The meter of the running operation.
  virtual types::GasMeter& GasMeter() const = 0;
};

// `ctx` itself when it is the execution context; else the (const) ExecutionContext* it holds under
// kSdkContextKey. A context with neither is the caller's mistake: the program stops with
// "context holds no execution context".
const ExecutionContext& UnwrapSDKContext(const Context& ctx);

}  // namespace sdk::types
