// The one main of every test program: the same start-up as the tool, then GoogleTest.
#include <gtest/gtest.h>

#include "operator/startup.h"

int main(int argc, char** argv) {
  vyrop::startup();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
