#include "operator/run.h"

#include <cstdio>

namespace vyrop {

int Main(int argc, char** argv) {
  (void)argv;
  if (argc != 2) {
    std::fputs("choose init or prepare\n", stderr);
    return 1;
  }
  std::fputs("unknown command\n", stderr);
  return 1;
}

}  // namespace vyrop
