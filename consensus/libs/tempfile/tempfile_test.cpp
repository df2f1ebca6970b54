/*
 * Runs the atomic file write against a real temporary directory, and the name generator on its
 * own. Fixed seeds make the temporary names predictable, so a test can create files under those
 * names first and steer the writer into clashes. Listing the directory afterwards shows whether a
 * temporary file was left behind. One test switches user and permissions to reach the flush that
 * goes through the still open temporary file.
 */
#include "consensus/libs/tempfile/tempfile.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace consensus::libs::tempfile {
namespace {

namespace fs = std::filesystem;

// The suite of tests that write into a fresh directory.
class TempDir : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_ / name; }
  std::string Read(const std::string& name) const { return tests::support::ReadFile(Path(name)); }
  // Sorted because directory iteration has no defined order. Subdirectories are listed too.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
  const tests::support::TempDir dir_;
};

// The seeds are not 0, because Next takes a state of 0 as not yet seeded.
uint64_t SeedOne() { return 1; }
uint64_t SeedTwo() { return 2; }

// Seed 1 gives 1 * 6364136223846793005 + 1442695040888963407 = 7806831264735756412. Seed 2 gives
// 14170967488582549417, which is above the signed range and reads as -4275776585127002199, so its
// text starts with 0 in place of the minus sign.
TEST(SuffixGenerator, FollowsItsSequence) {
  struct Case {
    SuffixGenerator::SeedFn seed;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {&SeedOne, "7806831264735756412", "09049835345590740197"},  // the second is negative as a signed value
      {&SeedTwo, "04275776585127002199", "01528937621280405244"},
  };
  for (const auto& c : cases) {
    SuffixGenerator names(c.seed);
    EXPECT_EQ(names.Next(), c.first);
    EXPECT_EQ(names.Next(), c.second);
    names.Reseed();
    EXPECT_EQ(names.Next(), c.first);
  }
}

TEST_F(TempDir, ReplacesTheFileAndLeavesNothingElse) {
  const std::string target = Path("key.json");
  ASSERT_TRUE(WriteFileAtomic(target, platform::AsBytes("old contents, longer"), 0600).has_value());
  // The second text is shorter than the first, so leftover bytes of the old file would show in the
  // comparison.
  ASSERT_TRUE(WriteFileAtomic(target, platform::AsBytes("new"), 0600).has_value());
  EXPECT_EQ(Read("key.json"), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"key.json"});
  struct stat info{};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(TempDir, StepsOverNamesThatExist) {
  const std::vector<std::string> taken = {"write-file-atomic-7806831264735756412",
                                          "write-file-atomic-09049835345590740197"};
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before the write starts.
  for (const auto& name : taken) std::ofstream(Path(name)) << "taken";
  SuffixGenerator names(&SeedOne);
  ASSERT_TRUE(WriteFileAtomic(Path("out"), platform::AsBytes("data"), 0644, names).has_value());
  EXPECT_EQ(Read("out"), "data");
  for (const auto& name : taken) EXPECT_EQ(Read(name), "taken");
  // The two taken files and "out": the third name was free, and the rename used it up.
  EXPECT_EQ(Names().size(), 3u);
}

TEST_F(TempDir, GivesUpAfterAThousandClashes) {
  // With a seed that never changes, reseeding after the sixth clash restarts the same six names.
  SuffixGenerator probe(&SeedOne);
  // Clashes one to six use up these names. Each clash from the sixth on reseeds, so all later
  // attempts draw the first name again and never reach a free seventh one.
  for (int i = 0; i < 6; ++i) std::ofstream(Path("write-file-atomic-" + probe.Next())) << "taken";
  SuffixGenerator names(&SeedOne);
  auto result = WriteFileAtomic(Path("out"), platform::AsBytes("data"), 0600, names);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text(), "could not create atomic write file after 1000 attempts");
  EXPECT_EQ(Names().size(), 6u);
}

TEST_F(TempDir, ReportsFailuresAndCleansUp) {
  SuffixGenerator names(&SeedOne);
  // The first name is drawn before the directory is opened, which is why the error can name a file
  // that was never tried.
  auto missing = WriteFileAtomic(Path("absent/out"), platform::AsBytes("data"), 0600, names);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().text(),
            "open " + Path("absent/write-file-atomic-7806831264735756412") + ": no such file or directory");

  // A directory cannot be replaced by a file: the rename fails and the temporary file goes away.
  fs::create_directory(Path("busy"));
  std::ofstream(Path("busy/inside")) << "x";
  auto busy = WriteFileAtomic(Path("busy"), platform::AsBytes("data"), 0600);
  ASSERT_FALSE(busy.has_value());
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // suffix comes from the clock-seeded process generator and cannot be predicted.
  EXPECT_EQ(busy.error().text().rfind("rename " + Path("write-file-atomic-"), 0), 0u) << busy.error().text();
  EXPECT_EQ(Names(), std::vector<std::string>{"busy"});
}

TEST_F(TempDir, WritesIntoADirectoryItMayWriteButNotRead) {
  // Permission checks bind everyone but root: as root, the write runs in a child switched to nobody.
  const std::string drop = Path("drop");
  ASSERT_TRUE(fs::create_directory(drop));
  uid_t uid = 0;
  gid_t gid = 0;
  if (!tests::support::AsUserOtherThanRoot(nullptr, &uid, &gid)) GTEST_SKIP() << "no user other than root here";
  // The parent changes owner as well, since reaching "drop" needs search permission on it.
  ASSERT_EQ(::chown(dir_.path().c_str(), uid, gid), 0);
  ASSERT_EQ(::chown(drop.c_str(), uid, gid), 0);
  // Mode 0300 lets the owner create and rename entries but not open the directory for reading.
  ASSERT_EQ(::chmod(drop.c_str(), 0300), 0);
  const auto error = tests::support::AsUserOtherThanRoot([&] {
    auto written = WriteFileAtomic(drop + "/key.json", platform::AsBytes("new"), 0600);
    return written ? std::string() : written.error().text();
  });
  ASSERT_TRUE(error.has_value()) << "the write as another user did not run to its end";
  EXPECT_EQ(*error, "");
  // Listing the directory below needs the read permission back.
  ASSERT_EQ(::chmod(drop.c_str(), 0700), 0);
  EXPECT_EQ(Read("drop/key.json"), "new");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(drop)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"key.json"});
}

}  // namespace
}  // namespace consensus::libs::tempfile
