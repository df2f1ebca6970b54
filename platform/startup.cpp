#include "platform/startup.h"

#include <google/protobuf/stubs/logging.h>

namespace platform {

void startup() {
  static const bool done = (google::protobuf::SetLogHandler(nullptr), true);
  (void)done;
}

}  // namespace platform
