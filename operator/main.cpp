#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <new>

#include "operator/run.h"
#include "operator/startup.h"
#include "platform/error.h"
#include "platform/process.h"

namespace {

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
    return vyrop::Main(argc, argv);
  } catch (const platform::ProgramStop& stop) {
    Stop(stop.message);
  } catch (const std::bad_alloc&) {
    Stop("out of memory");
  }
}
