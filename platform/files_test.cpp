#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace platform {
namespace {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vyrop-files-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string operator/(std::string_view name) const { return JoinPath({path_, name}); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(SystemError, ReadsLikeGo) {
  EXPECT_EQ(SystemError("open", "dir/operator.vault.json", EEXIST).text(), "open dir/operator.vault.json: file exists");
  EXPECT_EQ(SystemError("mkdir", "d", ENOENT).text(), "mkdir d: no such file or directory");
  EXPECT_EQ(SystemError("open", "p", EACCES).text(), "open p: permission denied");
  EXPECT_EQ(SystemError("open", "p", ENOTDIR).text(), "open p: not a directory");
  EXPECT_EQ(SystemError("write", "p", EIO).text(), "write p: input/output error");
}

TEST(MakeDir, CreatesWithModeAndReportsFailures) {
  TempDir tmp;
  const mode_t old_mask = ::umask(022);
  ASSERT_TRUE(MakeDir(tmp / "d", 0700));
  EXPECT_EQ(ModeOf(tmp / "d"), 0700u);
  ASSERT_TRUE(MakeDir(tmp / "e", 0777));
  EXPECT_EQ(ModeOf(tmp / "e"), 0755u);  // the creation mask applies
  ::umask(old_mask);

  EXPECT_EQ(MakeDir(tmp / "d", 0700).error().text(), "mkdir " + (tmp / "d") + ": file exists");
  EXPECT_EQ(MakeDir(tmp / "missing/d", 0700).error().text(),
            "mkdir " + (tmp / "missing/d") + ": no such file or directory");
}

TEST(WriteExclusive, WritesANewFileWithOwnerOnlyAccess) {
  TempDir tmp;
  const std::string path = tmp / "operator.vault.json";
  const std::string data(100000, 'x');
  ASSERT_TRUE(WriteExclusive(path, AsBytes(data)));
  EXPECT_EQ(Slurp(path), data);
  EXPECT_EQ(ModeOf(path), 0600u);

  ASSERT_TRUE(WriteExclusive(tmp / "empty", {}));
  EXPECT_EQ(Slurp(tmp / "empty"), "");
}

TEST(WriteExclusive, NeverTouchesWhatExists) {
  TempDir tmp;
  const std::string path = tmp / "f";
  ASSERT_TRUE(WriteExclusive(path, AsBytes("first")));
  auto again = WriteExclusive(path, AsBytes("second"));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), "open " + path + ": file exists");
  EXPECT_EQ(Slurp(path), "first");

  // A dangling symbolic link is something that exists: nothing is created through it.
  ASSERT_EQ(::symlink((tmp / "target").c_str(), (tmp / "link").c_str()), 0);
  EXPECT_EQ(WriteExclusive(tmp / "link", AsBytes("x")).error().text(), "open " + (tmp / "link") + ": file exists");
  EXPECT_FALSE(std::filesystem::exists(tmp / "target"));

  EXPECT_EQ(WriteExclusive(tmp / "f/x", AsBytes("x")).error().text(), "open " + (tmp / "f/x") + ": not a directory");
}

TEST(SyncDir, SyncsADirectoryAndRefusesAnythingElse) {
  TempDir tmp;
  for (const bool unsupported_ok : {false, true}) {
    SCOPED_TRACE(unsupported_ok);
    EXPECT_TRUE(SyncDir(tmp.path(), unsupported_ok));
    EXPECT_EQ(SyncDir(tmp / "missing", unsupported_ok).error().text(),
              "open " + (tmp / "missing") + ": no such file or directory");
  }
  ASSERT_TRUE(WriteExclusive(tmp / "f", AsBytes("x")));
  EXPECT_EQ(SyncDir(tmp / "f", true).error().text(), "open " + (tmp / "f") + ": not a directory");
}

TEST(ReadFileLimited, StopsAtTheLimit) {
  TempDir tmp;
  const std::string path = tmp / "f";
  const std::string data(20001, 'v');
  ASSERT_TRUE(WriteExclusive(path, AsBytes(data)));

  struct Case { size_t limit; size_t expect; };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{20000, 20000}, Case{20001, 20001}, Case{20002, 20001},
                       Case{1 << 20, 20001}}) {
    SCOPED_TRACE(c.limit);
    auto read = ReadFileLimited(path, c.limit);
    ASSERT_TRUE(read.has_value()) << read.error().text();
    EXPECT_EQ(read->size(), c.expect);
  }

  auto zero = ReadFileLimited("/dev/zero", 20001);  // endless: only the limit ends it
  ASSERT_TRUE(zero.has_value());
  EXPECT_EQ(zero->size(), 20001u);
}

TEST(ReadFileLimited, DoesNotWaitForAFifoWriter) {
  TempDir tmp;
  const std::string path = tmp / "fifo";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  auto read = ReadFileLimited(path, 100);
  ASSERT_TRUE(read.has_value()) << read.error().text();
  EXPECT_TRUE(read->empty());
}

TEST(ReadFileLimited, ReportsFailures) {
  TempDir tmp;
  EXPECT_EQ(ReadFileLimited(tmp / "none", 10).error().text(), "open " + (tmp / "none") + ": no such file or directory");
  EXPECT_EQ(ReadFileLimited(tmp.path(), 10).error().text(), "read " + tmp.path() + ": is a directory");
}

TEST(CleanPath, FollowsTheLexicalRules) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"", "."},           {".", "."},           {"/", "/"},             {"//", "/"},
      {"a", "a"},          {"a/", "a"},          {"a//b", "a/b"},        {"a/./b", "a/b"},
      {"./a", "a"},        {"a/.", "a"},         {"a/b/..", "a"},        {"a/..", "."},
      {"a/../..", ".."},   {"../a", "../a"},     {"../../a/../b", "../../b"}, {"a/b/../../..", ".."},
      {"/..", "/"},        {"/../a", "/a"},      {"/a/../../b", "/b"},   {"///a//b/", "/a/b"},
      {"..", ".."},        {"../..", "../.."},   {"..a/b", "..a/b"},     {"a/...", "a/..."},
      {"abc/def/../ghi", "abc/ghi"}, {"/a/b/c/../../d", "/a/d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CleanPath(c.in), c.out);
  }
}

TEST(JoinPath, JoinsNonEmptyElementsAndCleans) {
  EXPECT_EQ(JoinPath({}), "");
  EXPECT_EQ(JoinPath({"", ""}), "");
  EXPECT_EQ(JoinPath({"", "a"}), "a");
  EXPECT_EQ(JoinPath({"a", "", "b"}), "a/b");
  EXPECT_EQ(JoinPath({"dir/", "operator.vault.json"}), "dir/operator.vault.json");
  EXPECT_EQ(JoinPath({"/", "a"}), "/a");
  EXPECT_EQ(JoinPath({"a/b", "../c"}), "a/c");
  EXPECT_EQ(JoinPath({"a", ".."}), ".");
  EXPECT_EQ(JoinPath({"..", "x"}), "../x");
}

}  // namespace
}  // namespace platform
