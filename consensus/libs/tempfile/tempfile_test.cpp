#include "consensus/libs/tempfile/tempfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace consensus::libs::tempfile {
namespace {

namespace fs = std::filesystem;

class TempDir : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tempfile-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

uint64_t SeedOne() { return 1; }
uint64_t SeedTwo() { return 2; }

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
  for (const auto& name : taken) std::ofstream(Path(name)) << "taken";
  SuffixGenerator names(&SeedOne);
  ASSERT_TRUE(WriteFileAtomic(Path("out"), platform::AsBytes("data"), 0644, names).has_value());
  EXPECT_EQ(Read("out"), "data");
  for (const auto& name : taken) EXPECT_EQ(Read(name), "taken");
  EXPECT_EQ(Names().size(), 3u);
}

TEST_F(TempDir, GivesUpAfterAThousandClashes) {
  // With a seed that never changes, reseeding after the sixth clash restarts the same six names.
  SuffixGenerator probe(&SeedOne);
  for (int i = 0; i < 6; ++i) std::ofstream(Path("write-file-atomic-" + probe.Next())) << "taken";
  SuffixGenerator names(&SeedOne);
  auto result = WriteFileAtomic(Path("out"), platform::AsBytes("data"), 0600, names);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text(), "could not create atomic write file after 1000 attempts");
  EXPECT_EQ(Names().size(), 6u);
}

TEST_F(TempDir, ReportsFailuresAndCleansUp) {
  SuffixGenerator names(&SeedOne);
  auto missing = WriteFileAtomic(Path("absent/out"), platform::AsBytes("data"), 0600, names);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().text(),
            "open " + Path("absent/write-file-atomic-7806831264735756412") + ": no such file or directory");

  // A directory cannot be replaced by a file: the rename fails and the temporary file goes away.
  fs::create_directory(Path("busy"));
  std::ofstream(Path("busy/inside")) << "x";
  auto busy = WriteFileAtomic(Path("busy"), platform::AsBytes("data"), 0600);
  ASSERT_FALSE(busy.has_value());
  EXPECT_EQ(busy.error().text().rfind("rename " + Path("write-file-atomic-"), 0), 0u) << busy.error().text();
  EXPECT_EQ(Names(), std::vector<std::string>{"busy"});
}

}  // namespace
}  // namespace consensus::libs::tempfile
