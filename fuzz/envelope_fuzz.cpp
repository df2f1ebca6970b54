// Peer-exchange and mempool envelopes read from arbitrary bytes: an envelope unwraps exactly when a case is
// set, and wrapping what came out gives the envelope back.
#include <variant>

#include "consensus/p2p/envelopes.h"
#include "fuzz/fuzz.h"

namespace {

namespace p2p = consensus::p2p;

void Pex(std::string_view in) {
  tendermint::p2p::Message envelope;
  if (!envelope.ParseFromArray(in.data(), static_cast<int>(in.size()))) return;
  // Wrap rebuilds an envelope from the unwrapped message alone, so unknown fields left in place
  // would make the byte comparison at the end fail.
  envelope.DiscardUnknownFields();
  auto inner = p2p::Unwrap(envelope);
  fuzz::Check(inner.has_value() == (envelope.sum_case() != tendermint::p2p::Message::SUM_NOT_SET),
              "a pex envelope unwraps exactly when a case is set");
  if (!inner) {
    fuzz::Check(inner.error().text() == "unknown pex message: <nil>", "an empty pex envelope says so");
    return;
  }
  // The visit calls the Wrap overload matching the held alternative; each must return the same
  // envelope type.
  const auto again = std::visit([](const auto& message) { return p2p::Wrap(message); }, *inner);
  fuzz::Check(again.SerializeAsString() == envelope.SerializeAsString(), "a pex message wraps back");
}

void Mempool(std::string_view in) {
  tendermint::mempool::Message envelope;
  if (!envelope.ParseFromArray(in.data(), static_cast<int>(in.size()))) return;
  envelope.DiscardUnknownFields();
  auto inner = p2p::Unwrap(envelope);
  // Here txs is the only case tested, and the unwrapped value goes to Wrap directly, with no
  // variant to visit.
  fuzz::Check(inner.has_value() == envelope.has_txs(), "a mempool envelope unwraps exactly when a case is set");
  if (!inner) {
    fuzz::Check(inner.error().text() == "unknown message: <nil>", "an empty mempool envelope says so");
    return;
  }
  fuzz::Check(p2p::Wrap(*inner).SerializeAsString() == envelope.SerializeAsString(), "transactions wrap back");
}

}  // namespace

// Both readers get the whole input, with no selector byte. An empty input parses as an envelope
// with no case set, so size 0 reaches both error-text checks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in = fuzz::Text(data, size);
  Pex(in);
  Mempool(in);
  return 0;
}
