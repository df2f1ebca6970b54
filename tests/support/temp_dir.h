// tests/support/temp_dir.h — a fresh directory for one test, removed with everything in it afterwards.
#pragma once
#include <string>
#include <string_view>

namespace tests::support {

class TempDir {
 public:
  // Makes a new directory under the system's temporary directory; a failure fails the running test.
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of an entry of the directory.
  std::string operator/(std::string_view name) const;

 private:
  std::string path_;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

}  // namespace tests::support
