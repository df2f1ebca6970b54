/*
 * Finds the execution context behind a caller's context, asking the context itself before looking
 * under kSdkContextKey.
 */
#include "sdk/types/context.h"

#include "platform/error.h"

namespace sdk::types {

const ExecutionContext& UnwrapSDKContext(const Context& ctx) {
  if (const ExecutionContext* exec = ctx.AsExecutionContext()) return *exec;
  const std::any held = ctx.Value(kSdkContextKey);
  if (const auto* exec = std::any_cast<const ExecutionContext*>(&held); exec != nullptr && *exec != nullptr) {
    return **exec;
  }
  // any_cast matches exact types, so a pointer to a mutable context needs its own attempt.
  if (const auto* exec = std::any_cast<ExecutionContext*>(&held); exec != nullptr && *exec != nullptr) return **exec;
  platform::fatal("context holds no execution context");
}

}  // namespace sdk::types
