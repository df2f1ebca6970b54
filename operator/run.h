// operator/run.h — the entry point: the argument, one JSON request, dispatch, the answer.
#pragma once
#include <cstdio>
#include <span>
#include <string_view>

#include "operator/request.h"

namespace vyrop {

// Checks the argument, reads the request from `in` (at most kRequestLimit bytes) and runs the command.
platform::Result<Answer> run(std::span<const std::string_view> args, std::FILE* in);

// Runs one command as the process: the answer on standard output, or the error on standard error.
// Returns the exit status.
int Main(int argc, char** argv);

}  // namespace vyrop
