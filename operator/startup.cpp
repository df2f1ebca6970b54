/*
 * Holds no tables itself and only calls the four layers' start-ups, lowest first.
 */
#include "operator/startup.h"

#include "consensus/startup.h"
#include "platform/startup.h"
#include "sdk/startup.h"
#include "security/startup.h"

namespace vyrop {

void startup() {
  platform::startup();
  security::startup();
  consensus::startup();
  sdk::startup();
}

}  // namespace vyrop
