// platform/startup.h — the platform layer's process-wide settings, made once before anything else starts.
#pragma once

namespace platform {

// Initialises OpenSSL without any configuration file, and silences the outside libraries' own logging: nothing
// may reach standard error but the one error line. Calling it again does nothing.
void startup();

}  // namespace platform
