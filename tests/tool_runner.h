// tests/tool_runner.h — runs the built tool as an operator would: arguments, standard input, outputs.
#pragma once
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vyrop::testing {

struct Outcome {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// How the tool's process is set up, beyond arguments and input.
struct RunOptions {
  std::string cwd;                                          // working directory; "" keeps the test's
  std::vector<std::pair<std::string, std::string>> env;     // variables set on top of the test's own
  std::optional<mode_t> umask;                              // file-creation mask
  std::optional<uid_t> uid;                                 // run as this user (its own group too)
  std::optional<unsigned long> file_size_limit;             // RLIMIT_FSIZE in bytes; SIGXFSZ ignored
  int stdin_fd = -1;               // when >= 0: the tool's standard input instead of `input`
  bool close_stdin = false;        // start the tool with standard input closed ("<&-")
  bool close_stdout = false;       // start the tool with standard output closed (">&-")
  bool stdout_reader_gone = false; // standard output a pipe whose reading end is already closed
  // Called with the tool's process id after it started and before any input is written.
  std::function<void(pid_t)> while_waiting_for_input;
  int timeout_seconds = 60;        // then the tool is killed; the outcome's status is -1
};

// Runs the tool binary with `args` (the program name is added), feeding `input` on standard input.
Outcome RunTool(const std::vector<std::string>& args, std::string_view input, const std::string& cwd = "");
Outcome RunTool(const std::vector<std::string>& args, std::string_view input, const RunOptions& options);

// The path of the tool binary under test.
std::string ToolPath();

// A user other than root for the cases that permission checks decide, which bind everyone but root.
struct OtherThanRoot {
  uid_t uid;
  gid_t gid;
  std::optional<uid_t> switch_to;  // set when the test runs as root: run the tool as this user
};

// The test's own user when that is not root; as root, "nobody" if that user can run the tool here;
// otherwise nothing (the caller skips and says why).
std::optional<OtherThanRoot> UserOtherThanRoot();

// A fresh temporary directory, removed with everything in it when the object goes.
using tests::support::TempDir;

}  // namespace vyrop::testing
