// The consensus key file that init writes, for a real hybrid key.
#include <gtest/gtest.h>

#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/privval/file.h"
#include "platform/base64.h"
#include "platform/hex.h"
#include "platform/sha256.h"
#include "security/hybrid/keys.h"

namespace consensus::privval {
namespace {

using platform::Bytes;

// Builds the expected text by hand from a generated key and compares the whole string, so a change
// of field order, indent, type name or encoding fails here. The key's parts have fixed lengths,
// which is why exact sizes can be checked as well.
TEST(ConsensusKeyFile, HasTheExactLayout) {
  auto key = crypto::hybrid::GenerateKey();
  ASSERT_TRUE(key.has_value()) << key.error().text();
  const FilePV pv =
      NewFilePV(std::make_shared<crypto::hybrid::PrivKey>(*key), "dir/consensus-key.new.json", "");
  auto json = libs::json::MarshalIndent(pv.Key, "", "  ");
  ASSERT_TRUE(json.has_value()) << json.error().text();

  const Bytes public_key = pv.Key.PubKey->Bytes();
  const Bytes envelope = key->Bytes();
  // The label goes in front of the public key before hashing; in the other order the digest, and
  // with it the address, would differ.
  Bytes labelled = platform::ToBytes(crypto::hybrid::ConsensusAddressLabel);
  platform::Append(labelled, public_key);
  const auto digest = platform::Sha256(labelled);
  // Keeps the first 20 of the 32 digest bytes, which gives 40 hex digits.
  const std::string address = platform::hex::EncodeUpper(platform::ByteView(digest.data(), 20));

  const std::string want = "{\n"
                           "  \"address\": \"" + address + "\",\n"
                           "  \"pub_key\": {\n"
                           "    \"type\": \"vyr/PubKeyEd25519MLDSA65\",\n"
                           "    \"value\": \"" + platform::base64::Encode(public_key) + "\"\n"
                           "  },\n"
                           "  \"priv_key\": {\n"
                           "    \"type\": \"vyr/PrivKeyEd25519MLDSA65\",\n"
                           "    \"value\": \"" + platform::base64::Encode(envelope) + "\"\n"
                           "  }\n"
                           "}";
  EXPECT_EQ(*json, want);
  // 173 characters of fixed text, 40 of address, 2648 of public key and 5464 of private key add up
  // to 8325.
  EXPECT_EQ(json->size(), 8325u);
  EXPECT_EQ(address.size(), 40u);
  EXPECT_EQ(pv.Key.Address.String(), address);
  EXPECT_EQ(platform::base64::Encode(public_key).size(), 2648u);
  EXPECT_EQ(platform::base64::Encode(envelope).size(), 5464u);

  // The private value is the envelope, which parses to the public value.
  auto parsed = security::hybrid::ParsePrivate(envelope);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed->public_key.Bytes(), public_key);
}

}  // namespace
}  // namespace consensus::privval
