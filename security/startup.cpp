#include "security/startup.h"

#include "security/hybrid/keys.h"

namespace security {

void startup() {
  static const bool done = (hybrid::CompileChainIdRule(), true);
  (void)done;
}

}  // namespace security
