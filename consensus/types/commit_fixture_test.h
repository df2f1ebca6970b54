// consensus/types/commit_fixture_test.h — validator sets with real keys, headers that name them, and
// commits whose entries those keys signed, for the verification and light-block tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "consensus/crypto/ed25519/ed25519.h"
#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/crypto/secp256k1/secp256k1.h"
#include "consensus/crypto/sr25519/sr25519.h"
#include "consensus/types/commit.h"
#include "consensus/types/header.h"
#include "consensus/types/validator_set.h"
#include "platform/ed25519.h"

namespace consensus::types::testing {

inline constexpr std::string_view kChainID = "vyr-lab-test-1";
inline constexpr time::Timestamp kCommitTime{1714979289, 500000000};

// A private key of `type` ("ed25519", "secp256k1", "sr25519", "ed25519_mldsa65"); all but the hybrid
// one follow from `seed`, which must not be 0.
inline std::shared_ptr<const crypto::PrivKey> NewPrivKey(std::string_view type, uint32_t seed) {
  platform::Bytes secret(32, 0x5a);
  for (int i = 0; i < 4; ++i) secret[static_cast<size_t>(i)] = static_cast<uint8_t>(seed >> (8 * i));
  if (type == "ed25519") {
    auto key = platform::ed25519::PrivateKeyFromSeed(secret);
    EXPECT_TRUE(key.has_value());
    return std::make_shared<const crypto::ed25519::PrivKey>(*key);
  }
  if (type == "secp256k1") return std::make_shared<const crypto::secp256k1::PrivKey>(secret);
  if (type == "sr25519") {
    auto key = crypto::sr25519::PrivKey::FromMiniSecret(secret);
    EXPECT_TRUE(key.has_value());
    return std::make_shared<const crypto::sr25519::PrivKey>(*key);
  }
  auto key = crypto::hybrid::GenerateKey();
  EXPECT_TRUE(key.has_value());
  return std::make_shared<const crypto::hybrid::PrivKey>(std::move(*key));
}

struct Member {
  std::string_view type;
  int64_t power;
};

// A set, the private key of each of its validators (in set order), and a block at `height` whose
// header names the set.
struct CommitFixture {
  std::shared_ptr<ValidatorSet> set;
  std::vector<std::shared_ptr<const crypto::PrivKey>> keys;
  Header header;
  BlockID block_id;
  int32_t round = 1;

  // One entry per flag, at the header's height and the fixture's round; every entry but the absent
  // ones is signed over the commit's own sign bytes by the key at its position (for the block, or for nil).
  Commit MakeCommit(const std::vector<BlockIDFlag>& flags) const {
    Commit commit;
    commit.height = header.height;
    commit.round = round;
    commit.block_id = block_id;
    for (size_t i = 0; i < flags.size(); ++i) {
      if (flags[i] == BlockIDFlag::kAbsent) {
        commit.signatures.push_back(NewCommitSigAbsent());
        continue;
      }
      const auto& key = keys[i % keys.size()];
      // Each entry at its own time, as votes arrive.
      const time::Timestamp at{kCommitTime.seconds + static_cast<int64_t>(i), kCommitTime.nanos};
      commit.signatures.push_back(CommitSig{flags[i], key->PubKey()->Address(), at, {}});
    }
    for (size_t i = 0; i < flags.size(); ++i) Sign(commit, static_cast<int32_t>(i), *keys[i % keys.size()]);
    return commit;
  }

  // Every position signed for the block.
  Commit FullCommit() const { return MakeCommit(std::vector<BlockIDFlag>(keys.size(), BlockIDFlag::kCommit)); }

  // Signs entry `index` anew with `key` (absent entries stay unsigned).
  static void Sign(Commit& commit, int32_t index, const crypto::PrivKey& key) {
    auto& entry = commit.signatures[static_cast<size_t>(index)];
    if (entry.block_id_flag == BlockIDFlag::kAbsent) return;
    auto signature = key.Sign(commit.VoteSignBytes(kChainID, index));
    ASSERT_TRUE(signature.has_value()) << signature.error().text();
    entry.signature = std::move(*signature);
  }
};

inline CommitFixture MakeCommitFixture(const std::vector<Member>& members, int64_t height = 3) {
  CommitFixture fixture;
  std::map<platform::Bytes, std::shared_ptr<const crypto::PrivKey>> by_address;
  std::vector<Validator> changes;
  for (size_t i = 0; i < members.size(); ++i) {
    auto key = NewPrivKey(members[i].type, static_cast<uint32_t>(i + 1));
    changes.emplace_back(key->PubKey(), members[i].power);
    by_address[key->PubKey()->Address().Bytes()] = key;
  }
  fixture.set = std::make_shared<ValidatorSet>();
  auto updated = fixture.set->UpdateWithChangeSet(changes);
  EXPECT_TRUE(updated.has_value()) << updated.error().text();
  fixture.set->IncrementProposerPriority(1);
  for (const auto& v : fixture.set->Validators()) fixture.keys.push_back(by_address.at(v->address.Bytes()));

  auto& h = fixture.header;
  h.version = {kBlockProtocol, 0};
  h.chain_id = std::string(kChainID);
  h.height = height;
  h.time = kCommitTime;
  // sr25519 keys have no protobuf form, so a set holding one cannot be hashed.
  bool hashable = true;
  for (const auto& m : members) hashable = hashable && m.type != "sr25519";
  h.validators_hash = libs::bytes::HexBytes(hashable ? fixture.set->Hash() : platform::Bytes(32, 0x35));
  h.next_validators_hash = h.validators_hash;
  h.proposer_address = fixture.set->GetProposer()->address;
  fixture.block_id = BlockID{h.Hash(), PartSetHeader{1, libs::bytes::HexBytes(platform::Bytes(32, 0x22))}};
  return fixture;
}

}  // namespace consensus::types::testing
