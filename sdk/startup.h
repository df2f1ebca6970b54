// sdk/startup.h — fills the sdk layer's process-wide tables once.
#pragma once

namespace sdk {

// Registers the error codespaces, address caches, patterns, legacy amino names and custom-type options of the
// transaction layer. A failing step stops the program; calling it again does nothing.
void startup();

}  // namespace sdk
