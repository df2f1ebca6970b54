// tests/tool_runner.h — runs the built tool as an operator would: arguments, standard input, outputs.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vyrop::testing {

struct Outcome {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// Runs the tool binary with `args` (the program name is added), feeding `input` on standard input.
Outcome RunTool(const std::vector<std::string>& args, std::string_view input, const std::string& cwd = "");

// A fresh temporary directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vyrop::testing
