#include <cstdio>
#include <exception>

#include "operator/run.h"
#include "operator/startup.h"
#include "platform/error.h"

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
    vyrop::startup();
    return vyrop::Main(argc, argv);
  } catch (const platform::ProgramStop& stop) {
    Stop(stop.message);
  }
}
