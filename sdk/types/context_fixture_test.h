// sdk/types/context_fixture_test.h — test contexts: a meter that records every charge, optionally up to
// a limit, in an execution context or held by a plain context under "sdk-context".
#pragma once
#include <any>
#include <string>
#include <vector>

#include "sdk/types/context.h"
#include "sdk/types/errors/errors.h"

namespace sdk::types::fixture {

class RecordingGasMeter final : public GasMeter {
 public:
  struct Charge {
    Gas amount;
    std::string descriptor;
    bool operator==(const Charge&) const = default;
  };

  // No limit by default; with one, a charge that would pass it fails with "out of gas" and is not recorded.
  explicit RecordingGasMeter(Gas limit = ~Gas{0}) : limit_(limit) {}

  platform::Result<void> ConsumeGas(Gas amount, std::string_view descriptor) override {
    if (amount > limit_ - consumed_) return errors::Wrapf(errors::ErrOutOfGas, "out of gas in location: {}", descriptor);
    consumed_ += amount;
    charges_.push_back({amount, std::string(descriptor)});
    return platform::Ok();
  }

  Gas consumed() const { return consumed_; }
  const std::vector<Charge>& charges() const { return charges_; }

 private:
  Gas limit_;
  Gas consumed_ = 0;
  std::vector<Charge> charges_;
};

class TestExecutionContext final : public ExecutionContext {
 public:
  explicit TestExecutionContext(Gas limit = ~Gas{0}) : meter_(limit) {}
  types::GasMeter& GasMeter() const override { return meter_; }
  RecordingGasMeter& meter() const { return meter_; }

 private:
  mutable RecordingGasMeter meter_;
};

// A caller's context holding `exec` (may be null) under `key`.
class HoldingContext final : public Context {
 public:
  HoldingContext(const ExecutionContext* exec, std::string key = std::string(kSdkContextKey))
      : exec_(exec), key_(std::move(key)) {}
  std::any Value(std::string_view key) const override {
    if (key != key_) return {};
    return exec_;
  }

 private:
  const ExecutionContext* exec_;
  std::string key_;
};

}  // namespace sdk::types::fixture
