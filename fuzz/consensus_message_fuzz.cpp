// The hybrid consensus key over arbitrary messages: recognition of the three canonical messages, and the
// sign/verify path for those it recognises. The canonical codec's own round trip is checked on whatever
// decodes: encoding a decoded record gives bytes that decode to the same record and encode the same.
#include <algorithm>

#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/libs/protoio/protoio.h"
#include "consensus/proto/canonical.h"
#include "fuzz/fuzz.h"
#include "security/hybrid/keys_fixture_test.h"

namespace {

namespace hybrid = consensus::crypto::hybrid;
namespace protoio = consensus::libs::protoio;
using platform::ByteView;

const hybrid::PrivKey& Key() {
  static const hybrid::PrivKey key = [] {
    auto envelope = security::hybrid::testing::MakeKey(11).private_key.MarshalPrivate();
    if (!envelope) fuzz::Fail(envelope.error().text());
    return hybrid::PrivKey(*envelope);
  }();
  return key;
}

const consensus::crypto::PubKey& Public() {
  static const std::shared_ptr<const consensus::crypto::PubKey> key = Key().PubKey();
  return *key;
}

// Whether `message` is a frame of M; checks the codec's round trip for whatever decodes.
template <typename M>
bool Canonical(ByteView message) {
  M record;
  if (!protoio::UnmarshalDelimited(message, record)) return false;
  auto framed = protoio::MarshalDelimited(record);
  fuzz::Check(framed.has_value(), "a decoded record encodes");
  M again;
  fuzz::Check(protoio::UnmarshalDelimited(*framed, again).has_value() && again == record,
              "an encoded record decodes to itself");
  auto twice = protoio::MarshalDelimited(again);
  fuzz::Check(twice && *twice == *framed, "the encoding is deterministic");
  return std::equal(framed->begin(), framed->end(), message.begin(), message.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteView message = fuzz::Input(data, size);
  const bool vote = Canonical<consensus::proto::CanonicalVote>(message);
  const bool proposal = Canonical<consensus::proto::CanonicalProposal>(message);
  const bool extension = Canonical<consensus::proto::CanonicalVoteExtension>(message);

  auto context = hybrid::ContextFor(message);
  if (!context) {
    fuzz::Check(!Key().Sign(message).has_value(), "what is not recognised is not signed");
    return 0;
  }
  fuzz::Check(vote || proposal || extension, "only canonical bytes are recognised");
  auto signature = Key().Sign(message);
  if (!signature) {
    fuzz::Check(!security::hybrid::ValidChainId(context->chain_id), "only a bad chain identifier stops signing");
    return 0;
  }
  fuzz::Check(Public().VerifySignature(message, *signature), "a signature of a recognised message verifies");
  platform::Bytes altered = *signature;
  altered[1 + altered[1] % 64] ^= 1;
  fuzz::Check(!Public().VerifySignature(message, altered), "an altered signature does not verify");
  return 0;
}
