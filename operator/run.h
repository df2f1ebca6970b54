// operator/run.h — the entry point: the argument, one JSON request, dispatch, the answer.
#pragma once

namespace vyrop {

// Runs one command and returns the process exit status.
int Main(int argc, char** argv);

}  // namespace vyrop
