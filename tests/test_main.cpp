// The one main of every test program: the start-up of the layer under test and of the layers below it (the
// build sets VYROP_TEST_RANK: 0 platform, 1 security, 2 consensus, 3 sdk, 4 operator), then GoogleTest.
#include <gtest/gtest.h>

#include "platform/startup.h"
#if VYROP_TEST_RANK >= 1
#include "security/startup.h"
#endif
#if VYROP_TEST_RANK >= 2
#include "consensus/startup.h"
#endif
#if VYROP_TEST_RANK >= 3
#include "sdk/startup.h"
#endif

int main(int argc, char** argv) {
  platform::startup();
#if VYROP_TEST_RANK >= 1
  security::startup();
#endif
#if VYROP_TEST_RANK >= 2
  consensus::startup();
#endif
#if VYROP_TEST_RANK >= 3
  sdk::startup();
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
