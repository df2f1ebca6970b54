// The command frame: argument check, request reading, dispatch, exit statuses.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "tests/tool_runner.h"

namespace vyrop::testing {
namespace {

struct Case {
  const char* why;
  std::vector<std::string> args;
  std::string input;
  std::string err;  // expected standard error
};

TEST(CommandFrame, RefusesWithTheRightTextAndStatus) {
  const std::string pad_past_limit = "{}" + std::string(24100, ' ') + "x";
  const std::string brace_past_limit = "{\"dir\":\"" + std::string(24000, 'a') + "\"}";
  const Case cases[] = {
      {"no argument", {}, "{}", "choose init or prepare\n"},
      {"two arguments", {"init", "prepare"}, "{}", "choose init or prepare\n"},
      {"upper-case word after a valid request", {"INIT"}, "{}", "unknown command\n"},
      {"mixed-case word", {"Prepare"}, "{}", "unknown command\n"},
      {"other word", {"sign"}, "null", "unknown command\n"},
      {"reader error wins over the word", {"INIT"}, "{\"nope\":1}", "json: unknown field \"nope\"\n"},
      {"two objects", {"bogus"}, "{}{}", "trailing input\n"},
      {"stray letter", {"bogus"}, "{} x", "trailing input\n"},
      {"white space past the limit, then text", {"bogus"}, pad_past_limit, "unknown command\n"},
      {"closing brace past the limit", {"bogus"}, brace_past_limit, "unexpected EOF\n"},
      {"empty input", {"bogus"}, "", "EOF\n"},
      {"fraction in an integer", {"bogus"}, R"({"amount_uvyr":1.5})",
       "json: cannot unmarshal number 1.5 into field amount_uvyr of type int64\n"},
      {"string for an integer", {"bogus"}, R"({"amount_uvyr":"5"})",
       "json: cannot unmarshal string into field amount_uvyr of type int64\n"},
      {"negative unsigned", {"bogus"}, R"({"sequence":-1})",
       "json: cannot unmarshal number -1 into field sequence of type uint64\n"},
      {"unknown key", {"bogus"}, R"({"directory":"x"})", "json: unknown field \"directory\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Outcome o = RunTool(c.args, c.input);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
  }
}

TEST(CommandFrame, AcceptsWhatTheReaderAllows) {
  // Every one of these is a valid request; the unknown word is what stops it.
  const char* requests[] = {
      "{} \n\t ",
      "null",
      R"({"DIR":"x","Dir":"y"})",
      R"({"dir":null,"sequence":null})",
      R"({"sequence":18446744073709551615,"amount_uvyr":-9223372036854775808})",
  };
  for (const char* request : requests) {
    SCOPED_TRACE(request);
    Outcome o = RunTool({"bogus"}, request);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "unknown command\n");
  }
}

TEST(CommandFrame, TakesNoMoreThanTheRequestLimitFromItsInput) {
  // The whole input waits in the pipe at once; what the tool did not take is still there after it.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const std::string input = "{}" + std::string(29998, ' ');
  ASSERT_EQ(write(pipe_fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(pipe_fds[1]);
  RunOptions options;
  options.stdin_fd = pipe_fds[0];
  const Outcome o = RunTool({"bogus"}, "", options);
  EXPECT_EQ(o.err, "unknown command\n");
  std::string left(input.size(), '\0');
  const ssize_t n = read(pipe_fds[0], left.data(), left.size());
  close(pipe_fds[0]);
  EXPECT_GE(n, static_cast<ssize_t>(input.size() - 24001)) << "taken from the pipe: " << input.size() - n;
}

TEST(CommandFrame, AReadErrorIsNotTheEndOfTheRequest) {
  // A socket whose peer went away with data of ours unread: the complete request, then ECONNRESET.
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  ASSERT_EQ(write(sockets[0], "x", 1), 1);
  ASSERT_EQ(write(sockets[1], "{}", 2), 2);
  close(sockets[1]);
  RunOptions options;
  options.stdin_fd = sockets[0];
  const Outcome o = RunTool({"bogus"}, "", options);
  close(sockets[0]);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "read standard input: connection reset by peer\n");

  // A closed standard input stays closed: no file the tool opens can take its place.
  RunOptions closed;
  closed.close_stdin = true;
  const Outcome none = RunTool({"bogus"}, "", closed);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "read standard input: bad file descriptor\n");
}

std::string ReadProcFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The core-file limit line of /proc/PID/limits, blanks collapsed: "Max core file size 0 0 bytes".
std::string CoreLimit(pid_t pid) {
  std::istringstream lines(ReadProcFile("/proc/" + std::to_string(pid) + "/limits"));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Max core file size", 0) != 0) continue;
    std::istringstream words(line);
    std::string collapsed;
    for (std::string word; words >> word;) collapsed += (collapsed.empty() ? "" : " ") + word;
    return collapsed;
  }
  return "";
}

TEST(CommandFrame, KeepsItsMemoryFromCoreFilesAndOtherProcesses) {
  // The files of a process that is not dumpable, under /proc/PID, are owned by root; that shows only
  // for a tool that does not run as root itself.
  const auto user = UserOtherThanRoot();
  if (!user) GTEST_SKIP() << "runs as root, and no other user can run the tool here";
  RunOptions options;
  options.uid = user->switch_to;
  options.cwd = "/";
  bool private_memory = false;
  std::string seen;
  options.while_waiting_for_input = [&](pid_t pid) {
    // The tool waits for its request; by then it must have made its memory private.
    const std::string proc = "/proc/" + std::to_string(pid);
    for (int i = 0; i < 1000 && !private_memory; ++i) {
      struct stat st {};
      // Past exec: the command name is the tool's (the executable link itself is closed to others).
      const bool is_tool = ReadProcFile(proc + "/comm") ==
                           std::filesystem::path(ToolPath()).filename().string().substr(0, 15) + "\n";
      private_memory = is_tool && stat((proc + "/environ").c_str(), &st) == 0 && st.st_uid == 0 &&
                       CoreLimit(pid) == "Max core file size 0 0 bytes";
      seen = fmt::format("tool {}, owner {}, {}", is_tool, st.st_uid, CoreLimit(pid));
      if (!private_memory) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  const Outcome o = RunTool({"bogus"}, "{}", options);
  EXPECT_EQ(o.err, "unknown command\n");
  EXPECT_TRUE(private_memory) << seen;
}

}  // namespace
}  // namespace vyrop::testing
