// sdk/codec/unknownproto/unknownproto.h — refusal of protobuf fields that a schema does not declare.
//
// A protobuf decoder skips fields it does not know, so two different byte strings can decode to the same
// transaction. Before signed bytes are decoded they are walked field by field against the schemas,
// descending into every embedded message and every Any (resolved by its type URL); a field number the
// schema does not declare is refused. A field number with bit 1024 set (1024 to 2047, 3072 to 4095, ...)
// is non-critical: where the caller allows it, it is only recorded.
//
// The walks keep their own stack, so the nesting depth of the input costs no native stack; both start
// with a budget of kRecursionLimit nested messages.
#pragma once
#include <memory>
#include <string_view>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "platform/bytes.h"
#include "platform/error.h"
#include "platform/result.h"
#include "sdk/codec/types/interface_registry.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/types/errors/errors.h"
#include "sdk/x/tx/signing/resolvers.h"

namespace sdk::codec::unknownproto {

inline constexpr int kRecursionLimit = 10000;

// Bit 1024 of a field number marks a field that a reader may ignore.
inline constexpr uint32_t kNonCriticalBit = 1024;

inline constexpr std::string_view kTxCodespace = "tx";
inline const platform::Error ErrTxDecode = ::sdk::types::errors::New(kTxCodespace, 1, "tx parse error");
inline const platform::Error ErrUnknownField = ::sdk::types::errors::New(kTxCodespace, 2, "unknown protobuf field");

// Registers the "tx" codespace. Start-up only.
void RegisterErrors();

// The name of a wire type in error texts: "varint", "fixed64", "bytes", "start_group", "end_group",
// "fixed32", or "unknown type: %d".
std::string WireTypeName(uint32_t wire_type);

// Finds the message type behind an Any's type URL.
class Resolver {
 public:
  virtual ~Resolver() = default;
  // A fresh message of the type registered under `type_url`, or the lookup's error.
  virtual platform::Result<std::shared_ptr<types::ProtoMessage>> Resolve(std::string_view type_url) const = 0;
};

// An interface registry as a resolver: its Resolve. The registry must outlive it.
class RegistryResolver final : public Resolver {
 public:
  explicit RegistryResolver(const types::InterfaceRegistry& registry) : registry_(registry) {}
  platform::Result<std::shared_ptr<types::ProtoMessage>> Resolve(std::string_view type_url) const override {
    return registry_.Resolve(type_url);
  }

 private:
  const types::InterfaceRegistry& registry_;
};

// The schema check, refusing unknown non-critical fields too.
platform::Result<void> RejectUnknownFieldsStrict(platform::ByteView bytes, const google::protobuf::Message& message,
                                                 const Resolver& resolver);

// The schema check: `bytes` against the schema of `message` (only its type matters) and, below it, the
// compiled schemas of its embedded messages and the resolved types of its Any values. Also refuses a
// known field written with a wire type its type cannot have. Gives whether an unknown non-critical field
// was seen anywhere (accepted only when `allow_unknown_non_criticals`). Failure texts:
//   "recursion limit reached", "invalid length" (an unreadable tag),
//   "Mismatched %q: {TagNum: %d, GotWireType: %q != WantWireType: %q}",
//   "errUnknownField %q: {TagNum: %d, WireType:%q}",
//   "could not consume field value for tagNum: %d, wireType: %q; %w",
//   "failed to retrieve the message of type %q", "%q does not implement proto.Message",
// and the resolver's and the Any decoder's errors as they are. The message names are full names.
platform::Result<bool> RejectUnknownFields(platform::ByteView bytes, const google::protobuf::Message& message,
                                           bool allow_unknown_non_criticals, const Resolver& resolver);

// The descriptor check: `bytes` against `desc`, nested message types and the types of Any values found
// by full name through `files` (an Any's type URL without one leading "/"). Wire types of known scalar
// fields are not compared with their types; a message field that is not length-delimited fails with
// "length prefix > len(fieldBytes) for nested message: %v" (the field's full name). An unknown field is
// ErrUnknownField wrapped with "%s: {TagNum: %d, WireType:%q}"; other failures are plain texts as above,
// plus "could not resolve placeholder descriptor: %v: %w" and
// "could not consume length prefix fieldBytes for nested message: %v: %w", and the resolver's errors.
platform::Result<bool> RejectUnknownFieldsByDescriptor(platform::ByteView bytes, const google::protobuf::Descriptor& desc,
                                                       bool allow_unknown_non_criticals,
                                                       const x::tx::signing::ProtoFileResolver& files,
                                                       int budget = kRecursionLimit);

}  // namespace sdk::codec::unknownproto
