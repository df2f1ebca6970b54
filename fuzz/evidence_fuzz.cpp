// Evidence and light blocks from outside. The first byte picks what the rest is read as: even, a block's
// evidence list (protobuf EvidenceList); odd, one light block (protobuf LightBlock). Whatever reads back
// hashes, prints, reports and converts without stopping the program; what passes its checks converts
// back to what it was read from. A light block that passes is verified against a fixed set of four
// ed25519 validators and against its own set, and the five commit checks must agree with each other.
#include <memory>
#include <string>
#include <vector>

#include "consensus/crypto/ed25519/ed25519.h"
#include "consensus/libs/json/json.h"
#include "consensus/libs/protoio/protoio.h"
#include "consensus/types/evidence.h"
#include "consensus/types/light_block.h"
#include "consensus/types/validation.h"
#include "consensus/types/validator_set.h"
#include "fuzz/fuzz.h"
#include "platform/ed25519.h"
#include "tendermint/types/evidence.pb.h"
#include "tendermint/types/types.pb.h"

namespace {

using namespace consensus::types;

// Four validators of power 10 whose keys come from the seeds 1 to 4 (the seed in the first four bytes of
// a secret otherwise filled with 0x5a), the proposer chosen once; the seed corpus is signed by these keys.
const ValidatorSet& FixedSet() {
  static const ValidatorSet set = [] {
    std::vector<Validator> members;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      platform::Bytes secret(32, 0x5a);
      for (int i = 0; i < 4; ++i) secret[static_cast<size_t>(i)] = static_cast<uint8_t>(seed >> (8 * i));
      auto key = platform::ed25519::PrivateKeyFromSeed(secret);
      fuzz::Check(key.has_value(), "the fixed keys derive");
      members.emplace_back(consensus::crypto::ed25519::PrivKey(*key).PubKey(), 10);
    }
    ValidatorSet built;
    fuzz::Check(built.UpdateWithChangeSet(members).has_value(), "the fixed set builds");
    built.IncrementProposerPriority(1);
    return built;
  }();
  return set;
}

std::string Encoded(const google::protobuf::MessageLite& message) {
  auto bytes = consensus::libs::protoio::MarshalDeterministic(message);
  fuzz::Check(bytes.has_value(), "a converted message encodes");
  return platform::ToString(*bytes);
}

// What every read-back piece of evidence must do, whether or not it passed its check.
void Exercise(const Evidence& evidence) {
  const auto hash = evidence.Hash();
  fuzz::Check(hash.size() == 32, "an evidence hash is 32 bytes");
  (void)evidence.Bytes();
  (void)evidence.Height();
  (void)evidence.Time();
  (void)evidence.String();
  (void)evidence.ABCI();
  (void)consensus::libs::json::Marshal(&evidence);
  auto message = EvidenceToProto(&evidence);
  fuzz::Check(message.has_value(), "evidence read from the wire converts back");
}

// The five commit checks of `commit` against `set`, which must agree: the full check verifies every
// signature the others look at, and the all-signatures checks verify more than their early-stopping forms.
void Verify(const ValidatorSet& set, const std::string& chain_id, const Commit& commit) {
  const bool full = set.VerifyCommit(chain_id, commit.block_id, commit.height, &commit).has_value();
  const bool light = set.VerifyCommitLight(chain_id, commit.block_id, commit.height, &commit).has_value();
  const bool light_all =
      set.VerifyCommitLightAllSignatures(chain_id, commit.block_id, commit.height, &commit).has_value();
  const consensus::libs::math::Fraction third{1, 3};
  const bool trusting = set.VerifyCommitLightTrusting(chain_id, &commit, third).has_value();
  const bool trusting_all = set.VerifyCommitLightTrustingAllSignatures(chain_id, &commit, third).has_value();
  fuzz::Check(!full || light_all, "a commit that passes the full check passes the light one with every signature");
  fuzz::Check(!light_all || light, "every signature verified implies the light check");
  fuzz::Check(!trusting_all || trusting, "every signature verified implies the trusting check");
}

void ReadEvidenceList(std::string_view bytes) {
  tendermint::types::EvidenceList message;
  if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return;
  // Each item alone, so that items refused by their check are looked at too.
  for (const auto& item : message.evidence()) {
    auto read = EvidenceFromProto(&item);
    if (!read.value) {
      fuzz::Check(!read.check && !read.check.error().text().empty(), "a refusal says why");
      continue;
    }
    Exercise(**read.value);
    if (const auto* attack = dynamic_cast<const LightClientAttackEvidence*>(read.value->get())) {
      if (attack->conflicting_block && attack->conflicting_block->signed_header) {
        const auto& own = *attack->conflicting_block->signed_header;
        (void)attack->GetByzantineValidators(FixedSet(), own);
        if (own.header) {
          fuzz::Check(!attack->ConflictingHeaderIsInvalid(*own.header), "a header does not conflict with itself");
        }
      }
    }
  }

  EvidenceData data;
  if (!data.FromProto(&message)) {
    fuzz::Check(data.evidence.empty() && data.cached_size == 0, "a refused list leaves the value as it was");
    return;
  }
  for (const auto& item : data.evidence) fuzz::Check(item->ValidateBasic().has_value(), "a read list is checked");
  (void)data.Hash();
  (void)data.evidence.ToABCI();
  (void)data.StringIndented("  ");
  (void)consensus::libs::json::Marshal(data);
  fuzz::Check(data.ByteSize() == static_cast<int64_t>(message.ByteSizeLong()), "the size is the message's");

  // Converted back and read again, the list keeps its bytes.
  auto back = data.ToProto();
  fuzz::Check(back.has_value(), "a read list converts back");
  EvidenceData again;
  fuzz::Check(again.FromProto(&*back).has_value(), "a converted list reads again");
  fuzz::Check(again.Hash() == data.Hash(), "reading keeps the hash");
  fuzz::Check(Encoded(*back) == Encoded(*again.ToProto()), "reading is deterministic");
}

void ReadLightBlock(std::string_view bytes) {
  tendermint::types::LightBlock message;
  if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return;
  auto read = LightBlockFromProto(&message);
  if (!read) return;
  LightBlock& block = *read;
  (void)block.Hash();
  (void)block.String();
  (void)consensus::libs::json::Marshal(block);
  auto back = block.ToProto();
  fuzz::Check(back.has_value(), "a read light block converts back");

  const Header* header = block.Header();
  if (header == nullptr || !block.ValidateBasic(header->chain_id)) return;
  const Commit& commit = *block.Commit();
  Verify(FixedSet(), header->chain_id, commit);
  Verify(*block.validator_set, header->chain_id, commit);

  // As the conflicting block of an attack from the height below, its own signed header trusted.
  LightClientAttackEvidence attack;
  attack.conflicting_block = block;
  attack.common_height = header->height;
  attack.total_voting_power = FixedSet().TotalVotingPower();
  attack.byzantine_validators = attack.GetByzantineValidators(FixedSet(), *block.signed_header);
  fuzz::Check(attack.ValidateBasic().has_value(), "a checked light block makes a sound attack");
  fuzz::Check(attack.ABCI().size() == attack.byzantine_validators.size(), "one record per byzantine validator");
  Exercise(attack);
  auto wrapped = EvidenceToProto(&attack);
  auto unwrapped = EvidenceFromProto(&*wrapped);
  fuzz::Check(unwrapped.value && unwrapped.check, "a sound attack reads back");
  fuzz::Check((*unwrapped.value)->Hash() == attack.Hash(), "reading keeps the attack's hash");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest = fuzz::Text(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    ReadEvidenceList(rest);
  } else {
    ReadLightBlock(rest);
  }
  return 0;
}
