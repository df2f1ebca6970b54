/*
 * Reads JSON test vectors from the source tree, so tests do not depend on the working directory.
 */
#include "tests/support/vectors.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace tests::support {

nlohmann::json LoadVectors(std::string_view name) {
  const std::string path = std::string(VYROP_SOURCE_DIR "/platform/testdata/") + std::string(name);
  std::ifstream in(path);
  if (!in.good()) {
    ADD_FAILURE() << "cannot read " << path;
    return nullptr;
  }
  // With exceptions off (the false), a syntax error comes back as a discarded value.
  auto vectors = nlohmann::json::parse(in, nullptr, false);
  if (vectors.is_discarded()) {
    ADD_FAILURE() << "not JSON: " << path;
    return nullptr;
  }
  return vectors;
}

}  // namespace tests::support
