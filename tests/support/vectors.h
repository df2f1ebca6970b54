// tests/support/vectors.h — the published test-vector files kept in platform/testdata/.
#pragma once
#include <string_view>

#include <nlohmann/json.hpp>

namespace tests::support {

// The JSON content of platform/testdata/<name>; a missing or malformed file fails the running test and gives null.
nlohmann::json LoadVectors(std::string_view name);

}  // namespace tests::support
