// Validator sets from outside: any bytes read as a protobuf ValidatorSet. Whatever comes back can be
// hashed and printed; a set that passes its check converts back to the same message, rotates its
// proposer and takes change sets without stopping the program.
#include <string>
#include <vector>

#include "consensus/types/validator_set.h"
#include "fuzz/fuzz.h"
#include "tendermint/types/validator.pb.h"

namespace {

std::string Encoded(const consensus::types::ValidatorSet& set) {
  auto message = set.ToProto();
  fuzz::Check(message.has_value(), "a checked set converts to its message");
  return message->SerializeAsString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tendermint::types::ValidatorSet message;
  if (!message.ParseFromArray(data, static_cast<int>(size))) return 0;
  auto read = consensus::types::ValidatorSetFromProto(&message);
  if (!read.value) {
    fuzz::Check(!read.check && !read.check.error().text().empty(), "a refusal says why");
    return 0;
  }
  auto& set = *read.value;
  (void)set.Hash();
  (void)set.ProposerPriorityHash();
  (void)set.String();
  if (!read.check) return 0;

  const std::string first = Encoded(set);
  auto again = consensus::types::ValidatorSetFromProto(&message);
  fuzz::Check(again.value && again.check, "a checked set reads the same twice");
  fuzz::Check(Encoded(*again.value) == first, "reading is deterministic");
  fuzz::Check(set.TotalVotingPower() <= consensus::types::TotalVotingPowerLimit, "the total stays bounded");

  set.IncrementProposerPriority(1 + static_cast<int32_t>(size % 7));
  fuzz::Check(set.ValidateBasic().has_value(), "rotation keeps the set sound");

  // Each member's power once more, then the first member removed: both apply or are refused cleanly.
  std::vector<consensus::types::Validator> same;
  for (const auto& v : set.Validators()) same.push_back(v->Copy());
  const std::string before = Encoded(set);
  if (!set.UpdateWithChangeSet(same)) fuzz::Check(Encoded(set) == before, "a refused change set changes nothing");
  consensus::types::Validator removal = set.Validators().front()->Copy();
  removal.voting_power = 0;
  const std::string before_removal = Encoded(set);
  if (!set.UpdateWithChangeSet({&removal, 1})) {
    fuzz::Check(Encoded(set) == before_removal, "a refused removal changes nothing");
  }
  (void)set.Hash();
  return 0;
}
