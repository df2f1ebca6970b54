// fuzz/fuzz.h — what every fuzz target shares: start-up once, and a check that stops the run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "operator/startup.h"
#include "platform/bytes.h"

// The tool's own start-up, so the targets see the same process-wide tables.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vyrop::startup();
  return 0;
}

namespace fuzz {

inline platform::ByteView Input(const uint8_t* data, size_t size) { return platform::ByteView(data, size); }
inline std::string_view Text(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// A broken property: libFuzzer records the input as a crash.
[[noreturn]] inline void Fail(std::string_view what) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

inline void Check(bool ok, std::string_view what) {
  if (!ok) Fail(what);
}

}  // namespace fuzz
