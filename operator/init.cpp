#include "operator/commands.h"

namespace vyrop {

platform::Result<Answer> initialize(const Input&) { return platform::Error("init is not available yet"); }

}  // namespace vyrop
