// platform/process.h — process settings a tool that holds secrets makes before it reads any input.
#pragma once

namespace platform {

// Makes the process non-dumpable and sets its core-file limit to zero: a crash must not leave a copy
// of the memory (passphrase, keys) on disk, and no other process of the same user may read it.
void KeepMemoryPrivate();

// Puts a descriptor that refuses the expected direction (reads on 0, writes on 1 and 2) in each
// standard slot that the caller left closed, so that a file the process opens later can never take
// the slot and receive the answer or the error text. A closed stream thus still fails as closed.
void HoldStandardDescriptors();

// Initialises OpenSSL without reading any configuration file (neither the system's nor one named by
// OPENSSL_CONF). Must run before the first algorithm fetch; a failure stops the program.
void InitCryptoWithoutConfiguration();

}  // namespace platform
