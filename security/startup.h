// security/startup.h — fills the security layer's process-wide tables once.
#pragma once

namespace security {

// The security layer's tables, none at present. A failing step stops the program; calling it again does nothing.
void startup();

}  // namespace security
