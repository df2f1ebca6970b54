// Light blocks from outside: any bytes read as a protobuf LightBlock. Whatever converts can be checked,
// hashed and printed, and its commit goes through every verification against its own set and against
// a fixed set without stopping the program; a light block that passes its check converts back to the
// same message.
#include <memory>
#include <string>
#include <vector>

#include "consensus/crypto/ed25519/ed25519.h"
#include "consensus/types/light_block.h"
#include "consensus/types/validation.h"
#include "fuzz/fuzz.h"
#include "tendermint/types/types.pb.h"

namespace {

using consensus::types::Commit;
using consensus::types::ValidatorSet;

constexpr std::string_view kChainID = "vyr-lab-test-1";

// Four ed25519 validators of power 10 with fixed keys.
const ValidatorSet& FixedSet() {
  static const auto set = [] {
    std::vector<consensus::types::Validator> changes;
    for (uint8_t i = 1; i <= 4; ++i) {
      changes.emplace_back(std::make_shared<const consensus::crypto::ed25519::PubKey>(platform::Bytes(32, i)), 10);
    }
    auto made = std::make_unique<ValidatorSet>();
    fuzz::Check(made->UpdateWithChangeSet(changes).has_value(), "the fixed set is made");
    made->IncrementProposerPriority(1);
    return made;
  }();
  return *set;
}

void VerifyAll(const ValidatorSet& set, const Commit& commit) {
  const auto& id = commit.block_id;
  (void)consensus::types::VerifyCommit(kChainID, &set, id, commit.height, &commit);
  (void)consensus::types::VerifyCommitLight(kChainID, &set, id, commit.height, &commit);
  (void)consensus::types::VerifyCommitLightAllSignatures(kChainID, &set, id, commit.height, &commit);
  for (const consensus::libs::math::Fraction level : {consensus::libs::math::Fraction{1, 3}, {2, 3}, {0, 1}}) {
    (void)consensus::types::VerifyCommitLightTrusting(kChainID, &set, &commit, level);
    (void)consensus::types::VerifyCommitLightTrustingAllSignatures(kChainID, &set, &commit, level);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tendermint::types::LightBlock message;
  if (!message.ParseFromArray(data, static_cast<int>(size))) return 0;
  auto read = consensus::types::LightBlockFromProto(&message);
  if (!read) {
    fuzz::Check(!read.error().text().empty(), "a refusal says why");
    return 0;
  }
  const auto& block = *read;
  (void)block.String();
  (void)block.Hash();
  const auto* header = block.Header();
  const auto checked = block.ValidateBasic(header ? std::string_view(header->chain_id) : kChainID);
  if (const auto* commit = block.Commit()) {
    if (block.validator_set) VerifyAll(*block.validator_set, *commit);
    VerifyAll(FixedSet(), *commit);
  }

  // Sets from the wire always have a protobuf form.
  auto proto = block.ToProto();
  fuzz::Check(proto.has_value(), "a converted light block converts back");
  if (!checked) return 0;
  auto again = consensus::types::LightBlockFromProto(&*proto);
  fuzz::Check(again.has_value(), "a checked light block reads back");
  fuzz::Check(again->ValidateBasic(header->chain_id).has_value(), "and passes its check again");
  fuzz::Check(again->ToProto()->SerializeAsString() == proto->SerializeAsString(), "reading is deterministic");
  return 0;
}
