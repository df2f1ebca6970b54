// operator/startup.h — fills every process-wide table once, before any command runs.
#pragma once

namespace vyrop {

// Calls each module's registration function once, in dependency order. A failing step stops the program.
// Calling it again does nothing.
void startup();

}  // namespace vyrop
