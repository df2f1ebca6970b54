#include "platform/process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include <openssl/crypto.h>

#include "platform/error.h"

namespace platform {

void KeepMemoryPrivate() {
  // Neither call can fail for a process lowering its own limits; a failure is not worth a stop.
  (void)::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  const rlimit none{0, 0};
  (void)::setrlimit(RLIMIT_CORE, &none);
}

void HoldStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open() takes the lowest free slot, which is this one: the slots below it are open.
    const int held = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (held != fd) fatal("cannot hold a closed standard descriptor");
  }
}

void InitCryptoWithoutConfiguration() {
  // Algorithms are fetched by name from the providers, so the legacy name tables and the error texts
  // (which nothing reads) need not be built: a large part of the cost of the first fetch.
  constexpr uint64_t kOptions = OPENSSL_INIT_NO_LOAD_CONFIG | OPENSSL_INIT_NO_ADD_ALL_CIPHERS |
                                OPENSSL_INIT_NO_ADD_ALL_DIGESTS | OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS;
  if (OPENSSL_init_crypto(kOptions, nullptr) != 1) fatal("OpenSSL initialisation failed");
}

}  // namespace platform
