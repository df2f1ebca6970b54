/*
 * Runs the file operations against real temporary directories and compares the error text word for
 * word. The tests for links, FIFOs, size limits and permissions set up the awkward case with raw
 * system calls, then check the result and, where files are made, what is left on disk. The umask
 * and the file size limit belong to the whole process, so the tests that change them put them
 * back. Outcome turns a Result into text so that one comparison covers success and failure alike.
 * The CleanPath and JoinPath tests need no files.
 */
#include "platform/files.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace platform {
namespace {

using tests::support::AsUserOtherThanRoot;
using tests::support::TempDir;
using tests::support::ReadFile;

// Drops the file type bits and keeps the permission, set-id and sticky bits. stat follows links,
// so the mode is that of the target.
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
  // A fixed mask makes the result the same wherever the test runs: 0777 & ~022 is 0755, while 0700
  // has none of the masked bits and comes through whole.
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
  EXPECT_EQ(ReadFile(path), data);
  EXPECT_EQ(ModeOf(path), 0600u);

  // With no data the write loop is never entered, yet the file must still be created and flushed.
  ASSERT_TRUE(WriteExclusive(tmp / "empty", {}));
  EXPECT_EQ(ReadFile(tmp / "empty"), "");
}

TEST(WriteExclusive, NeverTouchesWhatExists) {
  TempDir tmp;
  const std::string path = tmp / "f";
  ASSERT_TRUE(WriteExclusive(path, AsBytes("first")));
  auto again = WriteExclusive(path, AsBytes("second"));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), "open " + path + ": file exists");
  EXPECT_EQ(ReadFile(path), "first");

  // A dangling symbolic link is something that exists: nothing is created through it.
  ASSERT_EQ(::symlink((tmp / "target").c_str(), (tmp / "link").c_str()), 0);
  EXPECT_EQ(WriteExclusive(tmp / "link", AsBytes("x")).error().text(), "open " + (tmp / "link") + ": file exists");
  EXPECT_FALSE(std::filesystem::exists(tmp / "target"));

  EXPECT_EQ(WriteExclusive(tmp / "f/x", AsBytes("x")).error().text(), "open " + (tmp / "f/x") + ": not a directory");
}

TEST(SyncDir, SyncsADirectoryAndRefusesAnythingElse) {
  TempDir tmp;
  // unsupported_ok excuses only a failed flush, so a directory that cannot be opened must be
  // reported with either value.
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
  // The limits sit around the file's 20001 bytes. With 20002 the reads ask for 4096, 8192 and 7714
  // bytes; the third gives 7713, and a last one for 1 byte gives 0 and ends the loop.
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
  // With no writer a blocking open would hang; the non-blocking one succeeds at once and the read
  // then returns 0, end of file.
  auto read = ReadFileLimited(path, 100);
  ASSERT_TRUE(read.has_value()) << read.error().text();
  EXPECT_TRUE(read->empty());
}

TEST(ReadFileLimited, ReportsFailures) {
  TempDir tmp;
  EXPECT_EQ(ReadFileLimited(tmp / "none", 10).error().text(), "open " + (tmp / "none") + ": no such file or directory");
  // A directory can be opened read-only, so the failure comes from read and the text starts with
  // "read", not "open".
  EXPECT_EQ(ReadFileLimited(tmp.path(), 10).error().text(), "read " + tmp.path() + ": is a directory");
}

TEST(CleanPath, FollowsTheLexicalRules) {
  struct Case { const char* in; const char* out; };
  // In "../../a/../b" the two leading ".." elements raise the floor to 5, so the third ".."
  // removes only "a" and the result is "../../b". "..a" and "..." are plain names, not parent
  // steps.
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
  // Joining comes before cleaning, so "a/b/../c" lets the second element climb out of the first.
  EXPECT_EQ(JoinPath({"a/b", "../c"}), "a/c");
  EXPECT_EQ(JoinPath({"a", ".."}), ".");
  EXPECT_EQ(JoinPath({"..", "x"}), "../x");
}

template <class T>
std::string Outcome(const Result<T>& result) {
  return result ? "ok" : result.error().text();
}

TEST(Paths, ANulByteIsAnInvalidArgumentAndCreatesNothing) {
  TempDir tmp;
  // The explicit length 4 keeps the NUL and the x; built from the bare literal, the string would
  // end at "/d", and a call that lost the NUL would create just that.
  const std::string bad = tmp.path() + std::string("/d\0x", 4);
  EXPECT_EQ(MakeDir(bad, 0700).error().text(), "mkdir " + bad + ": invalid argument");
  EXPECT_EQ(WriteExclusive(bad, AsBytes("x")).error().text(), "open " + bad + ": invalid argument");
  EXPECT_EQ(ReadFileLimited(bad, 10).error().text(), "open " + bad + ": invalid argument");
  EXPECT_EQ(ReadRegularFile(bad, 10).error().text(), "open " + bad + ": invalid argument");
  EXPECT_EQ(Directory::Open(bad).error().text(), "open " + bad + ": invalid argument");
  EXPECT_EQ(SyncDir(bad, true).error().text(), "open " + bad + ": invalid argument");
  auto dir = Directory::Open(tmp.path());
  ASSERT_TRUE(dir);
  EXPECT_EQ(dir->WriteNewFile(std::string_view("d\0x", 3), AsBytes("x")).error().text(),
            "open " + bad + ": invalid argument");
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST(Directory, RefusesAFinalLinkOnlyWhenAsked) {
  TempDir tmp;
  ASSERT_TRUE(MakeDir(tmp / "real", 0700));
  ASSERT_EQ(::symlink((tmp / "real").c_str(), (tmp / "link").c_str()), 0);
  ASSERT_TRUE(WriteExclusive(tmp / "file", AsBytes("x")));
  struct Case {
    std::string path;
    FinalLink final_link;
    std::string outcome;
  };
  // O_NOFOLLOW together with O_DIRECTORY reports a link as ENOTDIR, the same text as for a regular
  // file. Errors keep the slashes the caller wrote.
  const Case cases[] = {
      {tmp / "real", FinalLink::kRefuse, "ok"},
      {tmp / "real" + "/", FinalLink::kRefuse, "ok"},
      {tmp / "link", FinalLink::kFollow, "ok"},
      {tmp / "link", FinalLink::kRefuse, "open " + (tmp / "link") + ": not a directory"},
      // A trailing slash would have the system follow the link all the same.
      {tmp / "link" + "//", FinalLink::kRefuse, "open " + (tmp / "link") + "//: not a directory"},
      {tmp / "link" + "/.", FinalLink::kRefuse, "ok"},  // the link is not the last element here
      {tmp / "file", FinalLink::kFollow, "open " + (tmp / "file") + ": not a directory"},
      {tmp / "none", FinalLink::kRefuse, "open " + (tmp / "none") + ": no such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Outcome(Directory::Open(c.path, c.final_link)), c.outcome);
  }
}

TEST(Directory, MakesFilesWhereItWasOpenedWhateverHappensToThePath) {
  TempDir tmp;
  ASSERT_TRUE(MakeDir(tmp / "d", 0700));
  auto dir = Directory::Open(tmp / "d", FinalLink::kRefuse);
  ASSERT_TRUE(dir);
  // The old path is about to name a fresh, empty directory, so a file made by path lookup would
  // land there; one made through the held descriptor lands in "moved".
  ASSERT_EQ(::rename((tmp / "d").c_str(), (tmp / "moved").c_str()), 0);
  ASSERT_TRUE(MakeDir(tmp / "d", 0700));
  ASSERT_TRUE(dir->WriteNewFile("f", AsBytes("data")));
  EXPECT_EQ(ReadFile(tmp / "moved/f"), "data");
  EXPECT_EQ(ModeOf(tmp / "moved/f"), 0600u);
  EXPECT_TRUE(std::filesystem::is_empty(tmp / "d"));
  // Errors name the path the directory was opened by.
  EXPECT_EQ(dir->WriteNewFile("f", AsBytes("again")).error().text(), "open " + (tmp / "d/f") + ": file exists");
  EXPECT_EQ(ReadFile(tmp / "moved/f"), "data");
  ASSERT_EQ(::symlink((tmp / "target").c_str(), (tmp / "moved/link").c_str()), 0);
  EXPECT_EQ(dir->WriteNewFile("link", AsBytes("x")).error().text(), "open " + (tmp / "d/link") + ": file exists");
  EXPECT_FALSE(std::filesystem::exists(tmp / "target"));

  // Its parent is the directory that holds it now, reached through "..".
  auto parent = dir->Parent("the parent");
  ASSERT_TRUE(parent);
  EXPECT_EQ(parent->path(), "the parent");
  struct stat held {}, root {};
  ASSERT_EQ(::fstat(parent->fd(), &held), 0);
  ASSERT_EQ(::stat(tmp.path().c_str(), &root), 0);
  // Compares inode numbers, because the path given to Parent is only a label for errors and says
  // nothing about which directory was opened.
  EXPECT_EQ(held.st_ino, root.st_ino);
  EXPECT_TRUE(dir->Sync(false));
  EXPECT_TRUE(parent->Sync(false));
  EXPECT_TRUE(dir->RequireOwnedBySelf());
}

// Ignores SIGXFSZ and caps the size of files this process writes, for one scope.
class FileSizeLimit {
 public:
  // SIGXFSZ has to be ignored because its default action ends the process; ignored, the write
  // fails with EFBIG instead. Only the soft limit is lowered: keeping rlim_max lets the destructor
  // raise it again without privileges.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved_.rlim_max};
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

TEST(WriteExclusive, AFailedWriteRemovesThePartialFile) {
  TempDir tmp;
  auto dir = Directory::Open(tmp.path());
  ASSERT_TRUE(dir);
  const std::string data(10000, 's');
  {
    // The limit holds for the whole process, so it is confined to this block and gone before the
    // checks that follow. The first 4096 bytes are written before the failure, so there is a
    // partial file to remove.
    const FileSizeLimit limit(4096);
    EXPECT_EQ(WriteExclusive(tmp / "a", AsBytes(data)).error().text(), "write " + (tmp / "a") + ": file too large");
    EXPECT_EQ(dir->WriteNewFile("b", AsBytes(data)).error().text(), "write " + (tmp / "b") + ": file too large");
    // Within the limit all is well.
    EXPECT_TRUE(dir->WriteNewFile("small", AsBytes("x")));
  }
  EXPECT_FALSE(std::filesystem::exists(tmp / "a"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "b"));
  EXPECT_EQ(ReadFile(tmp / "small"), "x");
}

TEST(Directory, OwnershipIsChecked) {
  TempDir tmp;
  auto own = Directory::Open(tmp.path());
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->RequireOwnedBySelf());
  // Someone else's directory: as root, one given away; otherwise the root directory.
  std::string foreign = "/";
  uid_t other = 0;
  gid_t other_group = 0;
  // Root can give a directory away with chown and so makes its own foreign one; without root, "/"
  // serves, as it normally belongs to root.
  if (::geteuid() == 0) {
    if (!AsUserOtherThanRoot(nullptr, &other, &other_group)) GTEST_SKIP() << "no user other than root here";
    foreign = tmp / "given";
    ASSERT_TRUE(MakeDir(foreign, 0700));
    ASSERT_EQ(::chown(foreign.c_str(), other, other_group), 0);
  }
  auto theirs = Directory::Open(foreign);
  ASSERT_TRUE(theirs);
  EXPECT_EQ(Outcome(theirs->RequireOwnedBySelf()), "open " + foreign + ": owned by another user");
}

TEST(Directory, OneThatMayBeWrittenButNotReadIsHeldForPathUse) {
  TempDir tmp;
  uid_t uid = 0;
  gid_t gid = 0;
  if (!AsUserOtherThanRoot(nullptr, &uid, &gid)) GTEST_SKIP() << "no user other than root here";
  const std::string drop = tmp / "drop";
  ASSERT_TRUE(MakeDir(drop, 0700));
  // tmp itself is given away too, so that the other user can pass through it to drop and open it
  // for the fallback descriptor.
  ASSERT_EQ(::chown(tmp.path().c_str(), uid, gid), 0);
  ASSERT_EQ(::chown(drop.c_str(), uid, gid), 0);
  // 0300 grants writing and searching but not reading: opening with O_RDONLY fails with EACCES and
  // Directory falls back to O_PATH. Root would normally bypass the mode, which is why the body
  // runs as another user.
  ASSERT_EQ(::chmod(drop.c_str(), 0300), 0);
  const auto report = AsUserOtherThanRoot([&] {
    std::string out;
    auto dir = Directory::Open(drop);
    out += Outcome(dir);
    if (!dir) return out;
    out += "|" + Outcome(dir->WriteNewFile("f", AsBytes("data")));
    out += "|" + Outcome(dir->Sync(false));
    auto parent = Directory::Open(tmp.path());
    // Here the parent's descriptor stands for the file system, so the flush goes through syncfs.
    // The call before it and SyncDir after it pass none and end in permission denied.
    out += "|" + Outcome(dir->Sync(false, parent ? parent->fd() : -1));
    out += "|" + Outcome(SyncDir(drop, false));
    return out;
  });
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(*report, "ok|ok|sync " + drop + ": permission denied|ok|sync " + drop + ": permission denied");
  ASSERT_EQ(::chmod(drop.c_str(), 0700), 0);
  EXPECT_EQ(ReadFile(drop + "/f"), "data");
}

TEST(ReadRegularFile, ReadsOnlyARegularFile) {
  TempDir tmp;
  ASSERT_TRUE(WriteExclusive(tmp / "f", AsBytes("contents")));
  auto read = ReadRegularFile(tmp / "f", 100);
  ASSERT_TRUE(read.has_value()) << read.error().text();
  EXPECT_EQ(ToString(*read), "contents");
  EXPECT_EQ(ReadRegularFile(tmp / "f", 3)->size(), 3u);
  EXPECT_EQ(ReadRegularFile(tmp / "none", 10).error().text(), "open " + (tmp / "none") + ": no such file or directory");

  // A FIFO with a writer that stays silent would block the read for ever.
  const std::string fifo = tmp / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // On Linux O_RDWR opens a FIFO without waiting for the other end and counts as a writer, so a
  // read would find it empty but not finished.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // Each of these opens for reading, so the refusal comes from the fstat check. For tmp the text
  // differs from that of ReadFileLimited, which fails later, in read.
  for (const std::string& path : {fifo, std::string("/dev/zero"), tmp.path()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Outcome(ReadRegularFile(path, 100)), "open " + path + ": not a regular file");
  }
  ::close(writer);
}

}  // namespace
}  // namespace platform
