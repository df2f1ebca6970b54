#include "operator/run.h"

#include <csignal>
#include <string>
#include <vector>

#include "operator/commands.h"

namespace vyrop {
namespace {

// Reads at most kRequestLimit bytes; what lies beyond is never read.
std::string ReadLimited(std::FILE* in) {
  std::string text(kRequestLimit, '\0');
  size_t n = 0;
  while (n < text.size()) {
    size_t got = std::fread(text.data() + n, 1, text.size() - n, in);
    if (got == 0) break;
    n += got;
  }
  text.resize(n);
  return text;
}

// Writes all of `text`; false when any of it could not be written.
bool WriteAll(std::FILE* out, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

}  // namespace

platform::Result<Answer> run(std::span<const std::string_view> args, std::FILE* in) {
  if (args.size() != 1) return platform::Error("choose init or prepare");
  auto input = ReadRequest(ReadLimited(in));
  if (!input) return input.error();
  if (args[0] == "init") return initialize(*input);
  if (args[0] == "prepare") return prepare(*input);
  return platform::Error("unknown command");
}

int Main(int argc, char** argv) {
  // A closed output must show as a failed write, not kill the process unseen.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  auto answer = run(args, stdin);
  if (!answer) {
    WriteAll(stderr, answer.error().text() + "\n");
    return 1;
  }
  // An operator who never saw the answer (init's keys above all) must not be told it worked.
  return WriteAll(stdout, platform::json::WriteCompact(*answer) + "\n") ? 0 : 1;
}

}  // namespace vyrop
