#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "operator/run.h"
#include "operator/startup.h"
#include "platform/error.h"
#include "platform/process.h"

#if defined(__SANITIZE_ADDRESS__)
#define VYROP_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VYROP_LEAK_CHECKED 1
#endif
#endif

namespace {

// Ends the run once its answer is out. The process-wide tables (descriptor pools, registries, OpenSSL's
// stores) are only memory, which the exit returns whole; taking them apart one by one costs a one-shot
// run more than some of its own steps. Builds with the leak checker end normally, so that it still runs.
[[noreturn]] void Finish(int status) {
#if defined(VYROP_LEAK_CHECKED)
  std::exit(status);
#else
  std::fflush(nullptr);
  std::_Exit(status);
#endif
}

[[noreturn]] void Stop(const std::string& message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::_Exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_terminate([] { Stop("terminate called: unexpected failure"); });
  try {
    // Before any input is read or any secret made: no core file, no reader of this memory, no
    // file or directory that anyone but the owner can open, whatever mask the caller left.
    platform::KeepMemoryPrivate();
    platform::HoldStandardDescriptors();
    ::umask(077);
    // The tool reads no configuration file, OpenSSL's included: the platform's start-up sees to that first.
    vyrop::startup();
    Finish(vyrop::Main(argc, argv));
  } catch (const platform::ProgramStop& stop) {
    Stop(stop.message);
  } catch (const std::bad_alloc&) {
    Stop("out of memory");
  }
}
