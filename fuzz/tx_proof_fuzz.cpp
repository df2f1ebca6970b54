// Transaction proofs from outside: any bytes read as a protobuf TxProof, checked against their own root.
// A proof that validates must verify and compute back to its root; nothing may crash whatever the sizes,
// index and total say.
#include <algorithm>
#include <string>

#include "consensus/types/tx.h"
#include "fuzz/fuzz.h"
#include "tendermint/types/types.pb.h"

namespace {

platform::Bytes ToBytes(const std::string& s) { return platform::Bytes(s.begin(), s.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tendermint::types::TxProof message;
  if (!message.ParseFromArray(data, static_cast<int>(size))) return 0;

  consensus::types::TxProof proof;
  proof.root_hash = consensus::libs::bytes::HexBytes(ToBytes(message.root_hash()));
  proof.data = consensus::types::Tx(ToBytes(message.data()));
  proof.proof.total = message.proof().total();
  proof.proof.index = message.proof().index();
  proof.proof.leaf_hash = ToBytes(message.proof().leaf_hash());
  for (const auto& aunt : message.proof().aunts()) proof.proof.aunts.push_back(ToBytes(aunt));

  const auto back = proof.ToProto();
  fuzz::Check(back.root_hash() == message.root_hash() && back.data() == message.data() &&
                  back.proof().total() == message.proof().total() && back.proof().index() == message.proof().index() &&
                  back.proof().leaf_hash() == message.proof().leaf_hash() &&
                  std::equal(back.proof().aunts().begin(), back.proof().aunts().end(), message.proof().aunts().begin(),
                             message.proof().aunts().end()),
              "the protobuf form carries every field back");

  const bool basic = proof.proof.ValidateBasic().has_value();
  const bool valid = proof.Validate(proof.root_hash.Bytes()).has_value();
  (void)proof.proof.String();
  auto computed = proof.proof.ComputeRootHash();
  if (valid) {
    fuzz::Check(proof.proof.Verify(platform::ByteView(proof.root_hash.Bytes()), proof.Leaf()).has_value(),
                "a valid proof verifies");
    fuzz::Check(computed && *computed == proof.root_hash.Bytes(), "a valid proof computes its own root");
    fuzz::Check(proof.proof.leaf_hash.size() == 32, "a valid proof has a 32-byte leaf hash");
  }
  if (basic && valid) {
    // A proof within the limits verifies only its own transaction.
    platform::Bytes other = proof.data.Bytes();
    other.push_back(0);
    consensus::types::TxProof changed = proof;
    changed.data = consensus::types::Tx(other);
    fuzz::Check(!changed.Validate(proof.root_hash.Bytes()).has_value(), "a proof does not fit another transaction");
  }
  return 0;
}
