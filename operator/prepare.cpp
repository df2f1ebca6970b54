#include "operator/commands.h"

namespace vyrop {

platform::Result<Answer> prepare(const Input&) { return platform::Error("prepare is not available yet"); }

}  // namespace vyrop
