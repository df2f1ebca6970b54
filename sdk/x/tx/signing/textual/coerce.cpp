/*
 * Copies the contents of one protobuf message into another of the same full name, even when the
 * two differ in class or schema build. Messages that agree in class and descriptor are copied
 * whole; otherwise the wanted type's fields are walked and looked up by name in the actual one.
 * Single values and list elements share one helper, which calls back into the coercion for nested
 * messages, so the same rules hold at every depth.
 */
#include "sdk/x/tx/signing/textual/coerce.h"

#include <typeinfo>

#include <fmt/format.h>

namespace sdk::x::tx::signing::textual {

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using platform::Error;
using platform::Ok;
using platform::Result;

// Copies one element (index >= 0) or the single value (index < 0) of `from` in `src` to `to` in `dst`.
Result<void> CopyOne(const Message& src, const FieldDescriptor* from, int index, Message& dst,
                     const FieldDescriptor* to) {
  const Reflection* in = src.GetReflection();
  const Reflection* out = dst.GetReflection();
  const bool list = index >= 0;
  switch (from->cpp_type()) {
// Reads go through the source's reflection and field, writes through the target's, because a field
// descriptor works only with its own message type. Enums travel as numbers for the same reason.
#define VYROP_COPY(CPPTYPE, NAME)                                                          \
  case FieldDescriptor::CPPTYPE:                                                           \
    if (list) {                                                                            \
      out->Add##NAME(&dst, to, in->GetRepeated##NAME(src, from, index));                   \
    } else {                                                                               \
      out->Set##NAME(&dst, to, in->Get##NAME(src, from));                                  \
    }                                                                                      \
    return Ok();
    VYROP_COPY(CPPTYPE_INT32, Int32)
    VYROP_COPY(CPPTYPE_INT64, Int64)
    VYROP_COPY(CPPTYPE_UINT32, UInt32)
    VYROP_COPY(CPPTYPE_UINT64, UInt64)
    VYROP_COPY(CPPTYPE_FLOAT, Float)
    VYROP_COPY(CPPTYPE_DOUBLE, Double)
    VYROP_COPY(CPPTYPE_BOOL, Bool)
    VYROP_COPY(CPPTYPE_STRING, String)
    VYROP_COPY(CPPTYPE_ENUM, EnumValue)
#undef VYROP_COPY
    case FieldDescriptor::CPPTYPE_MESSAGE: {
      const Message& sub = list ? in->GetRepeatedMessage(src, from, index) : in->GetMessage(src, from);
      // Creating the target before filling it keeps a nested message present even when it is
      // empty.
      Message* target = list ? out->AddMessage(&dst, to) : out->MutableMessage(&dst, to);
      return coerceToMessage(sub, *target);
    }
  }
  return Ok();
}

}  // namespace

Result<void> coerceToMessage(const Message& actual, Message& wanted) {
  // Dynamic messages of different types share one C++ class, so the descriptors have to match as
  // well.
  if (typeid(actual) == typeid(wanted) && actual.GetDescriptor() == wanted.GetDescriptor()) {
    wanted.CopyFrom(actual);
    return Ok();
  }
  const auto* want = wanted.GetDescriptor();
  const auto* got = actual.GetDescriptor();
  if (want->full_name() != got->full_name()) {
    return Error(fmt::format("cannot coerce message: want \"{}\", got \"{}\"", want->full_name(), got->full_name()));
  }
  // Comes after the name check, so a mismatch at this level leaves `wanted` as it was.
  wanted.Clear();
  const Reflection* in = actual.GetReflection();
  for (int i = 0; i < want->field_count(); ++i) {
    const FieldDescriptor* to = want->field(i);
    const FieldDescriptor* from = got->FindFieldByName(to->name());
    // Same full name but another build of the schema: only fields of matching shape carry over.
    if (from == nullptr || from->cpp_type() != to->cpp_type() || from->is_repeated() != to->is_repeated()) continue;
    if (from->is_repeated()) {
      const int count = in->FieldSize(actual, from);
      for (int j = 0; j < count; ++j) VYROP_TRY(CopyOne(actual, from, j, wanted, to));
    } else if (in->HasField(actual, from)) {
      // Unset fields are skipped, not written as defaults: setting an unset oneof member would
      // clear the one that is set.
      VYROP_TRY(CopyOne(actual, from, -1, wanted, to));
    }
  }
  return Ok();
}

}  // namespace sdk::x::tx::signing::textual
