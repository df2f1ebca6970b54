// consensus/p2p/envelopes.h — the peer-exchange and mempool envelopes: one message of a set, by its case.
#pragma once
#include <variant>

#include "platform/result.h"
#include "tendermint/mempool/types.pb.h"
#include "tendermint/p2p/pex.pb.h"

namespace consensus::p2p {

using PexMessage = std::variant<tendermint::p2p::PexRequest, tendermint::p2p::PexAddrs>;

// A new envelope with the message in its case.
tendermint::p2p::Message Wrap(tendermint::p2p::PexRequest request);
tendermint::p2p::Message Wrap(tendermint::p2p::PexAddrs addrs);
tendermint::mempool::Message Wrap(tendermint::mempool::Txs txs);

// The message of the case that is set. An envelope without one fails with "unknown pex message: <nil>"
// (peer exchange) or "unknown message: <nil>" (mempool).
platform::Result<PexMessage> Unwrap(const tendermint::p2p::Message& envelope);
platform::Result<tendermint::mempool::Txs> Unwrap(const tendermint::mempool::Message& envelope);

}  // namespace consensus::p2p
