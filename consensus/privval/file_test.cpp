/*
 * Checks the validator's records and their JSON forms, using fake key types so that the expected
 * text is fixed. The fakes are registered with the JSON library first, because the key file names
 * each key's type. The same expected text serves for rendering in memory and for the file that
 * Save leaves on disk.
 */
#include "consensus/privval/file.h"
#include "tests/support/program_stop.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace consensus::privval {
namespace {

using platform::Bytes;

// A stand-in key type with fixed bytes, registered under test names.
class FakePub final : public crypto::PubKey {
 public:
  static constexpr std::string_view kTypeName = "privval_test.FakePub";
  explicit FakePub(platform::Bytes b) : bytes_(std::move(b)) {}
  // Twenty equal bytes, which the key file shows as "A5" repeated twenty times.
  crypto::Address Address() const override { return crypto::Address(platform::Bytes(20, 0xa5)); }
  platform::Bytes Bytes() const override { return bytes_; }
  bool Equals(const crypto::PubKey&) const override { return false; }
  std::string_view Type() const override { return "fake"; }
  bool VerifySignature(platform::ByteView, platform::ByteView) const override { return false; }
  std::string_view TypeName() const override { return kTypeName; }
  // The bytes that appear as "value" in the key file: {1, 2, 3} becomes "AQID" in base64.
  const platform::Bytes& JsonValue() const { return bytes_; }

 private:
  platform::Bytes bytes_;
};

class FakePriv final : public crypto::PrivKey {
 public:
  static constexpr std::string_view kTypeName = "privval_test.FakePriv";
  // Appears in the key file as "CQk=", the base64 of two bytes of 9.
  platform::Bytes Bytes() const override { return {9, 9}; }
  bool Equals(const crypto::PrivKey&) const override { return false; }
  std::shared_ptr<const crypto::PubKey> PubKey() const override {
    return std::make_shared<FakePub>(platform::Bytes{1, 2, 3});
  }
  platform::Result<platform::Bytes> Sign(platform::ByteView) const override { return platform::Error("no"); }
  std::string_view Type() const override { return "fake"; }
  std::string_view TypeName() const override { return kTypeName; }
  platform::Bytes JsonValue() const { return Bytes(); }  // the secret bytes
};

class FilePVTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The static local registers the types once per process, even if the suite is set up again in
    // a repeated run.
    static const bool done = [] {
      libs::json::RegisterType<FakePub>("test/PubKey");
      libs::json::RegisterType<FakePriv>("test/PrivKey");
      return true;
    }();
    (void)done;
  }
};

// The file path has no entry here, since the record declares it hidden.
constexpr const char* kFakeKeyFile =
    "{\n"
    "  \"address\": \"A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5\",\n"
    "  \"pub_key\": {\n"
    "    \"type\": \"test/PubKey\",\n"
    "    \"value\": \"AQID\"\n"
    "  },\n"
    "  \"priv_key\": {\n"
    "    \"type\": \"test/PrivKey\",\n"
    "    \"value\": \"CQk=\"\n"
    "  }\n"
    "}";

TEST_F(FilePVTest, BuildsTheRecordFromThePrivateKey) {
  // The public key comes from FakePriv and the address from the FakePub it returns; neither is
  // passed in.
  const FilePV pv = NewFilePV(std::make_shared<FakePriv>(), "dir/key.json", "dir/state.json");
  EXPECT_EQ(pv.Key.Address, crypto::Address(Bytes(20, 0xa5)));
  EXPECT_EQ(pv.Key.PubKey->Bytes(), (Bytes{1, 2, 3}));
  EXPECT_EQ(pv.Key.filePath, "dir/key.json");
  EXPECT_EQ(pv.LastSignState.filePath, "dir/state.json");
  EXPECT_EQ(pv.LastSignState.Height, 0);
  EXPECT_EQ(pv.LastSignState.Step, 0);

  // The same indentation arguments as in Save, so this text also stands for the saved file.
  auto json = libs::json::MarshalIndent(pv.Key, "", "  ");
  ASSERT_TRUE(json.has_value()) << json.error().text();
  EXPECT_EQ(*json, kFakeKeyFile);
}

TEST_F(FilePVTest, WritesTheLastSignStateWithoutEmptyOptionalFields) {
  FilePVLastSignState state;
  state.Height = 7;
  state.Round = -1;
  state.Step = 3;
  state.filePath = "hidden";
  auto json = libs::json::Marshal(state);
  ASSERT_TRUE(json.has_value());
  // The 64-bit height is written as a quoted string and the smaller integers as plain numbers. The
  // empty signature and sign bytes are left out, and so is the hidden path.
  EXPECT_EQ(*json, R"({"height":"7","round":-1,"step":3})");
  state.Signature = {1};
  state.SignBytes = libs::bytes::HexBytes(Bytes{0xab});
  json = libs::json::Marshal(state);
  ASSERT_TRUE(json.has_value());
  // The two byte fields differ in form: Signature is base64, so {1} gives "AQ==", while SignBytes
  // is hexadecimal, so 0xab gives "AB".
  EXPECT_EQ(*json, R"({"height":"7","round":-1,"step":3,"signature":"AQ==","signbytes":"AB"})");
}

TEST_F(FilePVTest, SavesTheKeyFileAtomically) {
  const tests::support::TempDir dir;
  const std::string path = dir / "key.json";
  // The state path may be empty because just the key record is saved here.
  FilePV pv = NewFilePV(std::make_shared<FakePriv>(), path, "");
  { std::ofstream(path) << "old"; }
  ASSERT_TRUE(pv.Key.Save().has_value());
  EXPECT_EQ(tests::support::ReadFile(path), kFakeKeyFile);
  struct stat info{};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The old file was created with default permissions; the 0600 comes from the new file that
  // replaced it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Save checks the path before rendering anything, so an empty one stops the program with no file
  // touched.
  pv.Key.filePath.clear();
  EXPECT_PROGRAM_STOP(pv.Key.Save(), "cannot save PrivValidator key: filePath not set");
}

}  // namespace
}  // namespace consensus::privval
