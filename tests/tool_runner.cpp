/*
 * Runs the tool as a child process under chosen conditions and collects its output, error text and
 * exit status. RunTool sets up the pipes and environment and forks; the child goes through
 * StartTool to exec, while the parent feeds input and drains both outputs until they end, then
 * reaps it. UserOtherThanRoot sends a probe through the same path. The environment and the SIGPIPE
 * setting belong to the whole process, so calls must not overlap in threads.
 */
#include "tests/tool_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace vyrop::testing {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// The child's side between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartTool(const std::vector<std::string>& args, const RunOptions& options, int in, int out,
                            int err, gid_t gid) {
  if (options.close_stdin) {
    close(0);
  } else {
    // The copy made by dup2 lacks the close-on-exec flag, so it survives execv while the original
    // pipe ends close.
    dup2(in, 0);
  }
  if (options.close_stdout) {
    close(1);
  } else {
    dup2(out, 1);
  }
  dup2(err, 2);
  if (options.umask) umask(*options.umask);
  if (options.file_size_limit) {
    signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec: a write past the limit then fails with EFBIG
    const rlimit limit{*options.file_size_limit, *options.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
  }
  if (options.uid) {
    // Groups are changed while the process still has the right to; setuid gives it up.
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(*options.uid) != 0) _exit(126);
  }
  // Comes after the user switch, so the directory must be reachable for that user.
  if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(127);
  std::vector<char*> argv;
  std::string program = ToolPath();
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  // Reached only when execv fails.
  _exit(127);
}

}  // namespace

std::string ToolPath() { return VYROP_BINARY; }

Outcome RunTool(const std::vector<std::string>& args, std::string_view input, const std::string& cwd) {
  RunOptions options;
  options.cwd = cwd;
  return RunTool(args, input, options);
}

Outcome RunTool(const std::vector<std::string>& args, std::string_view input, const RunOptions& options) {
  gid_t gid = 0;
  if (options.uid) {
    // Looked up before the fork, as getpwuid is not async-signal-safe.
    const passwd* user = getpwuid(*options.uid);
    Check(user != nullptr, "getpwuid");
    gid = user->pw_gid;
  }
  int in[2], out[2], err[2];
  // Without close-on-exec the tool would inherit the write end of its own input and never see it
  // end.
  Check(pipe2(in, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0, "pipe");
  // The environment is set before fork, the child may only make async-signal-safe calls, and put
  // back afterwards.
  std::vector<std::optional<std::string>> saved;
  for (const auto& [name, value] : options.env) {
    const char* old = getenv(name.c_str());
    saved.push_back(old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }
  pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) StartTool(args, options, options.stdin_fd >= 0 ? options.stdin_fd : in[0], out[1], err[1], gid);
  for (size_t i = 0; i < options.env.size(); ++i) {
    const std::string& name = options.env[i].first;
    if (saved[i]) {
      setenv(name.c_str(), saved[i]->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  // The parent drops its copies of the child's ends; an open out[1] or err[1] here would keep the
  // reads below from reaching end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A write to a tool that has stopped reading then returns an error instead of killing the test
  // program.
  signal(SIGPIPE, SIG_IGN);
  if (options.stdout_reader_gone) close(out[0]);
  if (options.while_waiting_for_input) options.while_waiting_for_input(pid);

  Outcome outcome;
  size_t written = 0;
  // poll skips entries whose descriptor is negative, which is how a finished stream is marked.
  pollfd fds[3] = {{in[1], POLLOUT, 0}, {options.stdout_reader_gone ? -1 : out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  if (input.empty() || options.stdin_fd >= 0 || options.close_stdin) {
    close(in[1]);
    fds[0].fd = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  bool killed = false;
  while (fds[1].fd >= 0 || fds[2].fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A negative timeout means no limit, so a deadline passed by 50 ms is clamped from -50 to 0.
    // After the kill, -1 is meant: only the closing pipes are awaited.
    const int ready = poll(fds, 3, killed ? -1 : static_cast<int>(std::max<long>(left.count(), 0)));
    Check(ready >= 0, "poll");
    if (ready == 0) {
      kill(pid, SIGKILL);  // its pipes close, and the loop ends
      killed = true;
      continue;
    }
    if (fds[0].fd >= 0 && fds[0].revents) {
      ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (n <= 0 || written == input.size()) {
        close(in[1]);
        fds[0].fd = -1;
      }
    }
    for (int i = 1; i < 3; ++i) {
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      char buffer[65536];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
      } else {
        (i == 1 ? outcome.out : outcome.err).append(buffer, static_cast<size_t>(n));
      }
    }
  }
  // Still open when both outputs ended before all the input was taken.
  if (fds[0].fd >= 0) close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit code of 2 gives 2; death by a signal or a timeout gives -1.
  outcome.status = WIFEXITED(status) && !killed ? WEXITSTATUS(status) : -1;
  return outcome;
}

std::optional<OtherThanRoot> UserOtherThanRoot() {
  if (geteuid() != 0) return OtherThanRoot{geteuid(), getegid(), std::nullopt};
  // Being static, the lookup and probe run once per process, and later calls reuse the answer.
  static const std::optional<OtherThanRoot> nobody = []() -> std::optional<OtherThanRoot> {
    const passwd* user = getpwnam("nobody");
    if (user == nullptr || user->pw_uid == 0) return std::nullopt;
    OtherThanRoot other{user->pw_uid, user->pw_gid, user->pw_uid};
    // The tool and its libraries must be readable and executable for that user.
    RunOptions options;
    options.uid = other.uid;
    options.cwd = "/";
    // This exact error text shows that the tool itself ran; a failed exec would not produce it.
    if (RunTool({"bogus"}, "{}", options).err != "unknown command\n") return std::nullopt;
    return other;
  }();
  return nobody;
}

}  // namespace vyrop::testing
