// The slashing state records are schemas only; what matters is what their options make the encoder do.
#include <gtest/gtest.h>

#include <string>

#include "cosmos/slashing/v1beta1/genesis.pb.h"
#include "cosmos/slashing/v1beta1/slashing.pb.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/codec/types/options.h"

namespace sdk::x::slashing::types {
namespace {

namespace pb = ::cosmos::slashing::v1beta1;

// A failed encoding is recorded as a test failure and yields empty text, so the caller carries on
// without dereferencing an error.
std::string Encoded(const google::protobuf::Message& message) {
  auto bytes = codec::types::Marshal(message);
  EXPECT_TRUE(bytes.has_value()) << bytes.error().text();
  return bytes ? platform::ToString(*bytes) : "";
}

TEST(SlashingRecords, JailedUntilIsAlwaysWrittenAndTheAddressIsAConsensusAddress) {
  // 0x22 is field 4 with wire type 2 (4 * 8 + 2), followed by length 0. The explicit size 2 is
  // needed because the literal contains a zero byte, which would otherwise end the string.
  EXPECT_EQ(Encoded(pb::ValidatorSigningInfo()), std::string("\x22\x00", 2));

  const auto* address = pb::ValidatorSigningInfo::descriptor()->FindFieldByName("address");
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(codec::types::Scalar(*address), "cosmos.ConsensusAddressString");
}

TEST(SlashingRecords, GenesisListsHoldTheirEntriesByValue) {
  pb::GenesisState genesis;
  genesis.add_signing_infos()->set_address("a");
  pb::ValidatorMissedBlocks* missed = genesis.add_missed_blocks();
  missed->add_missed_blocks()->set_index(3);
  const std::string bytes = Encoded(genesis);

  // The signing record inside its entry is written although empty, its jailed_until with it.
  const std::string signing_info = std::string("\x0a\x01", 2) + "a" + std::string("\x12\x02\x22\x00", 4);
  // 0x12 is field 2, length-delimited. The entry is 7 bytes long, and a length below 128 fits the
  // single byte written here.
  EXPECT_NE(bytes.find(std::string("\x12", 1) + static_cast<char>(signing_info.size()) + signing_info),
            std::string::npos);
  const std::string missed_block("\x08\x03", 2);
  const std::string entry = std::string("\x12", 1) + static_cast<char>(missed_block.size()) + missed_block;
  // The missed block (08 03) is wrapped in 12 02, and those four bytes in 1a 04. Searching for
  // them leaves the other genesis fields out of the comparison.
  EXPECT_NE(bytes.find(std::string("\x1a", 1) + static_cast<char>(entry.size()) + entry), std::string::npos);
}

}  // namespace
}  // namespace sdk::x::slashing::types
