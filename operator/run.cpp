#include "operator/run.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <new>
#include <string>
#include <vector>

#include "operator/commands.h"
#include "platform/bytes.h"
#include "platform/files.h"

namespace vyrop {
namespace {

using platform::Error;
using platform::Result;

// Waits until `fd` is ready, for descriptors that the caller left non-blocking; false on failure.
bool AwaitReady(int fd, short events) {
  pollfd ready{fd, events, 0};
  while (::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Reads until end of input or kRequestLimit bytes, with read(2) alone: a buffered reader would take
// more from the descriptor than the request may hold. A failed read is an error, not an end.
Result<std::string> ReadLimited(int in) {
  std::string text(kRequestLimit, '\0');
  size_t n = 0;
  while (n < text.size()) {
    const ssize_t got = ::read(in, text.data() + n, text.size() - n);
    if (got > 0) {
      n += static_cast<size_t>(got);
      continue;
    }
    if (got == 0) break;
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && AwaitReady(in, POLLIN)) continue;
    return platform::SystemError("read", "standard input", errno);
  }
  text.resize(n);
  return text;
}

// Writes all of `text` to `fd`.
Result<void> WriteAll(int fd, std::string_view text, std::string_view name) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && AwaitReady(fd, POLLOUT)) continue;
    return platform::SystemError("write", name, n < 0 ? errno : EIO);
  }
  return platform::Ok();
}

// The one error line; if even that cannot be written there is nobody left to tell.
void WriteErrorLine(int err, std::string_view text) {
  std::string line(text);
  line += '\n';
  (void)WriteAll(err, line, "standard error");
}

int RunAndAnswer(std::span<const std::string_view> args, int in, int out, int err) {
  std::string made_dir;
  auto answer = run(args, in, &made_dir);
  if (!answer) {
    WriteErrorLine(err, answer.error().text());
    return 1;
  }
  // An operator who never saw the answer must not be told it worked; after init the keys exist,
  // and a second init would stop at the existing directory, so say where they are.
  auto written = WriteAll(out, platform::json::WriteCompact(*answer) + "\n", "standard output");
  if (written) return 0;
  if (made_dir.empty()) {
    WriteErrorLine(err, written.error().text());
  } else {
    WriteErrorLine(err, "the new keys are in " + made_dir + ", but the answer could not be written: " +
                            written.error().text());
  }
  return 1;
}

int OutOfMemory(int err) {
  // Written from a constant: nothing may be allocated now.
  static constexpr std::string_view kOutOfMemory = "out of memory\n";
  (void)!::write(err, kOutOfMemory.data(), kOutOfMemory.size());
  return 1;
}

}  // namespace

Result<Answer> run(std::span<const std::string_view> args, int in, std::string* made_dir) {
  if (args.size() != 1) return Error("choose init or prepare");
  auto text = ReadLimited(in);
  if (!text) return text.error();
  // The request holds the passphrase: neither it nor the field read from it outlives the command.
  const platform::WipeOnExit wipe_request(*text);
  auto input = ReadRequest(*text);
  if (!input) return input.error();
  const platform::WipeOnExit wipe_passphrase(input->Passphrase);
  if (args[0] == "init") {
    auto answer = initialize(*input);
    if (answer && made_dir) *made_dir = input->Dir;
    return answer;
  }
  if (args[0] == "prepare") return prepare(*input);
  return Error("unknown command");
}

int Main(std::span<const std::string_view> args, int in, int out, int err) {
  try {
    return RunAndAnswer(args, in, out, err);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(err);
  }
}

int Main(int argc, char** argv) {
  // A closed output must show as a failed write, not kill the process unseen.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return Main(args, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(STDERR_FILENO);
  }
}

}  // namespace vyrop
