/*
 * Turns values with a legacy form into amino binary or JSON. Both encoders first build an
 * amino::Value, either the bare AminoRepr or, for a type the codec knows, that form tagged with
 * its concrete type, and hand it to the Amino member. Errors pass through Marshal and MarshalJSON
 * unchanged, while the Must variants stop the program with the same text.
 */
#include "sdk/codec/legacy_amino.h"

#include <typeindex>

#include "consensus/types/evidence.h"

namespace sdk::codec {

using platform::Bytes;
using platform::Error;
using platform::Result;

std::string LegacyAminoMarshaler::AminoTypeName() const {
  // The cast goes sideways, from the legacy interface to another base of the same object, so it
  // works only for types that inherit both.
  if (const auto* message = dynamic_cast<const types::ProtoMessage*>(this)) return message->TypeName();
  return "unnamed type";
}

Result<amino::Value> AminoValueOf(const LegacyAminoMarshaler& value) {
  auto repr = value.AminoRepr();
  if (!repr) return repr.error();
  return amino::Value::Concrete(typeid(value), value.AminoTypeName(), std::move(*repr));
}

Result<amino::Value> AminoForm(const types::Any& any) {
  // Casting a null pointer gives null, so an Any with nothing cached takes the same error path as
  // one whose value lacks the interface.
  const auto* value = dynamic_cast<const LegacyAminoMarshaler*>(any.cached_value().get());
  if (value == nullptr) return Error("amino: " + any.type_url() + " has no legacy form");
  return AminoValueOf(*value);
}

namespace {

// A value of an unregistered type is written as its bare representation.
Result<amino::Value> Named(const amino::Codec& codec, const LegacyAminoMarshaler& value) {
  // typeid of a reference gives the dynamic type, the same key that RegisterConcrete passes in.
  if (codec.NameOf(typeid(value))) return AminoValueOf(value);
  return value.AminoRepr();
}

}  // namespace

Result<Bytes> LegacyAmino::Marshal(const LegacyAminoMarshaler& value) const {
  auto form = Named(Amino, value);
  if (!form) return form.error();
  return Amino.MarshalBinaryBare(*form);
}

Bytes LegacyAmino::MustMarshal(const LegacyAminoMarshaler& value) const {
  auto bytes = Marshal(value);
  if (!bytes) platform::fatal(bytes.error().text());
  return std::move(*bytes);
}

Result<Bytes> LegacyAmino::MarshalJSON(const LegacyAminoMarshaler& value) const {
  auto form = Named(Amino, value);
  if (!form) return form.error();
  auto json = Amino.MarshalJSON(*form);
  if (!json) return json.error();
  return platform::ToBytes(*json);
}

Bytes LegacyAmino::MustMarshalJSON(const LegacyAminoMarshaler& value) const {
  auto bytes = MarshalJSON(value);
  if (!bytes) platform::fatal(bytes.error().text());
  return std::move(*bytes);
}

void RegisterEvidences(LegacyAmino& cdc) {
  cdc.RegisterInterface<consensus::types::Evidence>();
  cdc.RegisterConcrete<consensus::types::DuplicateVoteEvidence>("tendermint/DuplicateVoteEvidence");
}

}  // namespace sdk::codec
