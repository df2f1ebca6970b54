// Transaction responses from outside: any bytes read as a protobuf TxResponse. The record carries every
// field back, absent logs stay absent, and unpacking the transaction and the text forms never crash.
#include <string>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include "cosmos/base/abci/v1beta1/abci.pb.h"
#include "fuzz/fuzz.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/std/std.h"
#include "sdk/types/abci/result.h"

namespace {

namespace abci = sdk::types::abci;

// The static registry is filled on the first call and reused for every later input, so one input's
// cost does not include registration.
const sdk::codec::types::InterfaceRegistry& Registry() {
  static const std::unique_ptr<sdk::codec::types::InterfaceRegistry> registry = [] {
    auto r = sdk::codec::types::NewInterfaceRegistry();
    sdk::standard::RegisterInterfaces(*r);
    return r;
  }();
  return *registry;
}

// Protobuf may write map entries in varying order, so both sides of a comparison go through this
// one fixed order.
std::string Deterministic(const google::protobuf::Message& message) {
  std::string out;
  google::protobuf::io::StringOutputStream stream(&out);
  google::protobuf::io::CodedOutputStream coded(&stream);
  coded.SetSerializationDeterministic(true);
  message.SerializeToCodedStream(&coded);
  // The string stream hands out its buffer ahead of what is written; Trim gives the unused tail
  // back, and without it out could end in stray bytes.
  coded.Trim();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  abci::pb::TxResponse wire;
  if (!wire.ParseFromArray(data, static_cast<int>(size))) return 0;
  // Fields outside the schema are dropped first, so the comparison below covers known fields only.
  wire.DiscardUnknownFields();

  abci::TxResponse response = abci::TxResponse::FromProto(wire);
  fuzz::Check(Deterministic(response.ToProto()) == Deterministic(wire), "the record carries every field back");
  fuzz::Check(response.logs.logs.has_value() == (wire.logs_size() > 0), "logs are absent exactly when none came");
  fuzz::Check(response.Empty() == (wire.txhash().empty() && wire.logs_size() == 0), "empty means no hash and no logs");
  fuzz::Check(response.GetTx() == nullptr, "a decoded transaction is not unpacked yet");

  // With a transaction present either result is accepted, since its bytes may be anything; only
  // its absence makes success certain.
  const bool unpacked = response.UnpackInterfaces(Registry()).has_value();
  if (!wire.has_tx()) fuzz::Check(unpacked, "a response without a transaction unpacks");
  (void)response.logs.String();
  (void)response.String();
  return 0;
}
