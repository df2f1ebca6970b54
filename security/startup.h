// security/startup.h — fills the security layer's process-wide tables once.
#pragma once

namespace security {

// Compiles the hybrid keys' chain-identifier rule. A failing step stops the program; calling it again does nothing.
void startup();

}  // namespace security
