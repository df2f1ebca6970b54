// operator/run.h — the entry point: the argument, one JSON request, dispatch, the answer.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "operator/request.h"

namespace vyrop {

// Checks the argument, reads the request from the descriptor `in` (never more than kRequestLimit
// bytes are taken from it) and runs the command. After a successful init, `made_dir` (when given)
// receives the directory that now holds the new keys.
platform::Result<Answer> run(std::span<const std::string_view> args, int in, std::string* made_dir = nullptr);

// Runs one command as the process would, on the given descriptors: the answer on `out`, or one error
// line on `err`. Returns the exit status: 0 only when the whole answer was written. Running out of
// memory anywhere in the command ends with the line "out of memory" and status 1.
int Main(std::span<const std::string_view> args, int in, int out, int err);

// Main on the process's own arguments and standard descriptors.
int Main(int argc, char** argv);

}  // namespace vyrop
