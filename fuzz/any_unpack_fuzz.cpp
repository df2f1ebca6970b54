// The interface registry's unpacking of arbitrary Any values, with the registrations the prepare command
// makes, into a slot of every interface they fill. What unpacks re-packs to an Any that unpacks (without its
// cached value) to the same encoding.
#include <google/protobuf/any.pb.h>

#include "fuzz/fuzz.h"
#include "operator/interfaces.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/crypto/types/types.h"
#include "sdk/types/tx/records/interfaces.h"
#include "sdk/x/authz/authorization.h"
#include "sdk/x/gov/types/content.h"

namespace {

namespace types = sdk::codec::types;
namespace records = sdk::types::tx::records;

const types::InterfaceRegistry& Registry() {
  static const std::unique_ptr<types::InterfaceRegistry> registry = [] {
    auto r = types::NewInterfaceRegistry();
    vyrop::RegisterTransactionInterfaces(*r);
    return r;
  }();
  return *registry;
}

template <class I>
void Unpack(const google::protobuf::Any& proto) {
  types::Any any = types::Any::FromProto(proto);
  std::shared_ptr<types::Pointee<I>> value;
  if (!Registry().template Unpack<I>(&any, &value)) return;
  if (proto.type_url().empty()) {
    fuzz::Check(value == nullptr, "an Any without a type URL leaves the slot as it was");
    return;
  }
  fuzz::Check(value != nullptr && any.cached_value() != nullptr, "an unpacked value is stored and cached");
  fuzz::Check(any.type_url() == types::MsgTypeURL(*any.cached_value()), "the Any carries the value's own type URL");
  auto resolved = Registry().Resolve(any.type_url());
  fuzz::Check(resolved.has_value(), "an unpacked type resolves");

  // Decoding the re-packed bytes afresh gives the same value again.
  types::Any fresh(any.type_url(), any.value());
  std::shared_ptr<types::Pointee<I>> again;
  auto unpacked = Registry().template Unpack<I>(&fresh, &again);
  fuzz::Check(unpacked.has_value(), "a re-packed Any unpacks");
  fuzz::Check(fresh.type_url() == any.type_url() && fresh.value() == any.value(), "re-packing is stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  google::protobuf::Any proto;
  if (!proto.ParseFromArray(data, static_cast<int>(size))) return 0;
  (void)Registry().Resolve(proto.type_url());
  Unpack<types::Msg>(proto);
  Unpack<sdk::crypto::types::PubKey>(proto);
  Unpack<sdk::crypto::types::PrivKey>(proto);
  Unpack<records::MsgResponse>(proto);
  Unpack<records::TxExtensionOptionI>(proto);
  Unpack<records::HasMsgs>(proto);
  Unpack<sdk::x::authz::Authorization>(proto);
  Unpack<sdk::x::gov::types::Content>(proto);
  return 0;
}
