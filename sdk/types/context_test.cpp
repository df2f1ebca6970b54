/*
 * Checks each way UnwrapSDKContext can find an execution context, and that the program stops when
 * it finds none. Results are compared by address, since callers must reach the original object.
 */
#include "sdk/types/context.h"

#include <gtest/gtest.h>

#include "sdk/types/context_fixture_test.h"
#include "tests/support/program_stop.h"

namespace sdk::types {
namespace {

TEST(UnwrapSDKContext, TakesTheExecutionContextItselfOrTheOneHeldUnderTheKey) {
  fixture::TestExecutionContext exec;
  EXPECT_EQ(&UnwrapSDKContext(exec), &exec);
  const fixture::HoldingContext holding(&exec);
  EXPECT_EQ(&UnwrapSDKContext(holding), &exec);
  // The charge shows up in the original's meter, so unwrapping made no copy.
  ASSERT_TRUE(UnwrapSDKContext(holding).GasMeter().ConsumeGas(7, "seven").has_value());
  EXPECT_EQ(exec.meter().consumed(), 7u);

  // Held through a pointer to a mutable context too.
  struct Mutable final : Context {
    // The non-const pointer type misses the first any_cast and reaches the second.
    ExecutionContext* exec;
    explicit Mutable(ExecutionContext* e) : exec(e) {}
    std::any Value(std::string_view key) const override { return key == kSdkContextKey ? std::any(exec) : std::any(); }
  };
  EXPECT_EQ(&UnwrapSDKContext(Mutable(&exec)), &exec);
  // Here the cast succeeds but yields a null pointer, which counts as holding nothing.
  EXPECT_THROW(UnwrapSDKContext(Mutable(nullptr)), platform::ProgramStop);
}

TEST(UnwrapSDKContext, AContextWithoutAnExecutionContextStopsTheProgram) {
  fixture::TestExecutionContext exec;
  const fixture::HoldingContext other_key(&exec, "another-key");
  const fixture::HoldingContext null_held(nullptr);
  EXPECT_THROW(UnwrapSDKContext(other_key), platform::ProgramStop);
  EXPECT_PROGRAM_STOP(UnwrapSDKContext(null_held), "context holds no execution context");

  // A value of another type under the key is no execution context either.
  struct WrongType final : Context {
    // The any holds an int, so both pointer casts return null rather than throw.
    std::any Value(std::string_view) const override { return 42; }
  };
  EXPECT_PROGRAM_STOP(UnwrapSDKContext(WrongType{}), "context holds no execution context");
}

}  // namespace
}  // namespace sdk::types
