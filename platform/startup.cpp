#include "platform/startup.h"

#include <google/protobuf/stubs/logging.h>

#include "platform/process.h"

namespace platform {

namespace {

void Start() {
  // Before anything fetches an algorithm.
  InitCryptoWithoutConfiguration();
  google::protobuf::SetLogHandler(nullptr);
}

}  // namespace

void startup() {
  static const bool done = (Start(), true);
  (void)done;
}

}  // namespace platform
