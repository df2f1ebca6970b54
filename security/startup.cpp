#include "security/startup.h"

namespace security {

// The layer has no process-wide table at present: the chain-identifier rule is matched without one.
void startup() {}

}  // namespace security
