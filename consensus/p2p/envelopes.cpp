#include "consensus/p2p/envelopes.h"

#include <utility>

namespace consensus::p2p {
namespace {

// An envelope read from a peer can only lack a case or hold a known one: a case number the schema does
// not know is an unknown field, not a case, so the text has no type to name.
constexpr const char* kNoType = "<nil>";

}  // namespace

tendermint::p2p::Message Wrap(tendermint::p2p::PexRequest request) {
  tendermint::p2p::Message envelope;
  *envelope.mutable_pex_request() = std::move(request);
  return envelope;
}

tendermint::p2p::Message Wrap(tendermint::p2p::PexAddrs addrs) {
  tendermint::p2p::Message envelope;
  *envelope.mutable_pex_addrs() = std::move(addrs);
  return envelope;
}

tendermint::mempool::Message Wrap(tendermint::mempool::Txs txs) {
  tendermint::mempool::Message envelope;
  *envelope.mutable_txs() = std::move(txs);
  return envelope;
}

platform::Result<PexMessage> Unwrap(const tendermint::p2p::Message& envelope) {
  switch (envelope.sum_case()) {
    case tendermint::p2p::Message::kPexRequest:
      return PexMessage(envelope.pex_request());
    case tendermint::p2p::Message::kPexAddrs:
      return PexMessage(envelope.pex_addrs());
    case tendermint::p2p::Message::SUM_NOT_SET:
      break;
  }
  return platform::Error(std::string("unknown pex message: ") + kNoType);
}

platform::Result<tendermint::mempool::Txs> Unwrap(const tendermint::mempool::Message& envelope) {
  if (envelope.sum_case() == tendermint::mempool::Message::kTxs) return envelope.txs();
  return platform::Error(std::string("unknown message: ") + kNoType);
}

}  // namespace consensus::p2p
