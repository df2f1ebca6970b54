// sdk/codec/legacy_amino.h — the legacy amino codec of the transaction layer.
//
// Types with a legacy form implement LegacyAminoMarshaler and are registered by name:
//   class Ed25519PubKey : public ProtoValue<ed25519::PubKey>, public PubKey, public LegacyAminoMarshaler {
//     Result<amino::Value> AminoRepr() const override { return amino::Value::Bytes(key bytes); }
//   };
//   cdc.RegisterInterface<PubKey>();
//   cdc.RegisterConcrete<Ed25519PubKey>("tendermint/PubKeyEd25519");
// An Any field appears in a legacy form as AminoForm(any): its packed value, named by its own type.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/bytes.h"
#include "platform/legacy_amino.h"
#include "platform/result.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/proto_message.h"

namespace sdk::codec {

namespace amino = platform::amino;

// A value with a legacy amino form.
class LegacyAminoMarshaler {
 public:
  virtual ~LegacyAminoMarshaler() = default;
  // The form without the name: a key's bytes, a record's fields.
  virtual platform::Result<amino::Value> AminoRepr() const = 0;
  // The type's fixed name for error texts; by default the record's full name.
  virtual std::string AminoTypeName() const;
};

// The form of a value: its representation inside the name of its concrete type (which the codec
// writes when the type is registered).
platform::Result<amino::Value> AminoValueOf(const LegacyAminoMarshaler& value);

// The form of an Any inside a legacy value: the form of its packed value; an Any without a packed value
// (or with one that has no legacy form) fails with "amino: %s has no legacy form" (its type URL).
platform::Result<amino::Value> AminoForm(const types::Any& any);

class LegacyAmino {
 public:
  // Interfaces may go without a name; a name or type registered twice stops the program.
  template <class I>
  void RegisterInterface(std::string_view name = "") {
    Amino.RegisterInterface(typeid(I), TypeNameFor<I>(name), name);
  }
  template <class T>
  void RegisterConcrete(std::string_view name) {
    Amino.RegisterConcrete(typeid(T), TypeNameFor<T>(name), name);
  }

  // The binary form without a length prefix: a registered type starts with its 4 prefix bytes.
  platform::Result<platform::Bytes> Marshal(const LegacyAminoMarshaler& value) const;
  platform::Bytes MustMarshal(const LegacyAminoMarshaler& value) const;
  // The JSON form: a registered type as {"type":name,"value":...}.
  platform::Result<platform::Bytes> MarshalJSON(const LegacyAminoMarshaler& value) const;
  platform::Bytes MustMarshalJSON(const LegacyAminoMarshaler& value) const;

  amino::Codec Amino;

 private:
  template <class T>
  static std::string TypeNameFor(std::string_view name) {
    if constexpr (std::is_base_of_v<types::ProtoMessage, T> && !std::is_abstract_v<T> &&
                  std::is_default_constructible_v<T>) {
      return T().TypeName();
    } else if constexpr (requires { T::kInterfaceName; }) {
      return std::string(T::kInterfaceName);
    } else {
      return name.empty() ? "interface" : std::string(name);
    }
  }
};

inline std::unique_ptr<LegacyAmino> NewLegacyAmino() { return std::make_unique<LegacyAmino>(); }

// The consensus layer's evidence interface and its duplicate-vote evidence as
// "tendermint/DuplicateVoteEvidence"; part of start-up, on the shared legacy codec.
void RegisterEvidences(LegacyAmino& cdc);

}  // namespace sdk::codec
