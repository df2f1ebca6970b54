// operator/startup.h — fills every process-wide table once, before any command runs.
#pragma once

namespace vyrop {

// Starts each layer, bottom-up: platform, security, consensus, sdk (the command itself has no tables). Each
// layer's own start-up keeps the order its tables need. A failing step stops the program; calling it again does
// nothing.
void startup();

}  // namespace vyrop
