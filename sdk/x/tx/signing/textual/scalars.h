// sdk/x/tx/signing/textual/scalars.h — the renderers of integers, decimals, booleans, texts, bytes and
// enumerations: one screen holding only its content.
#pragma once
#include <memory>

#include <google/protobuf/descriptor.h>

#include "sdk/x/tx/signing/textual/value_renderer.h"

namespace sdk::x::tx::signing::textual {

// Integers of uint32, uint64, int32 and int64 fields, and the decimal texts of "cosmos.Int" string fields, with
// their digits grouped by apostrophes. Parse reads by the field's kind.
class intValueRenderer final : public ValueRenderer {
 public:
  explicit intValueRenderer(const google::protobuf::FieldDescriptor* field) : field_(field) {}
  Result<std::vector<Screen>> Format(const CallContext& context, const Value& value) const override;
  Result<Value> Parse(const CallContext& context, std::span<const Screen> screens) const override;

 private:
  const google::protobuf::FieldDescriptor* field_;
};

std::shared_ptr<const ValueRenderer> NewIntValueRenderer(const google::protobuf::FieldDescriptor* field);

// "cosmos.Dec" string fields: the wire form (no point, value × 10^18) or a decimal text, shown as a decimal.
// Parse gives the decimal text with a point, not the wire form.
class decValueRenderer final : public ValueRenderer {
 public:
  Result<std::vector<Screen>> Format(const CallContext& context, const Value& value) const override;
  Result<Value> Parse(const CallContext& context, std::span<const Screen> screens) const override;
};

// "True" or "False"; any content but "True" reads as false.
class boolValueRenderer final : public ValueRenderer {
 public:
  Result<std::vector<Screen>> Format(const CallContext& context, const Value& value) const override;
  Result<Value> Parse(const CallContext& context, std::span<const Screen> screens) const override;
};

// Upper-case hexadecimal in groups of four digits ("0102 03"); over 35 bytes, "SHA-256=" and the grouped
// digest, which reads back as empty bytes.
class bytesValueRenderer final : public ValueRenderer {
 public:
  Result<std::vector<Screen>> Format(const CallContext& context, const Value& value) const override;
  Result<Value> Parse(const CallContext& context, std::span<const Screen> screens) const override;
};

// The text as it is.
class stringValueRenderer final : public ValueRenderer {
 public:
  Result<std::vector<Screen>> Format(const CallContext& context, const Value& value) const override;
  Result<Value> Parse(const CallContext& context, std::span<const Screen> screens) const override;
};

// The name of the declared value with the number.
class enumValueRenderer final : public ValueRenderer {
 public:
  explicit enumValueRenderer(const google::protobuf::EnumDescriptor* ed) : ed_(ed) {}
  Result<std::vector<Screen>> Format(const CallContext& context, const Value& value) const override;
  Result<Value> Parse(const CallContext& context, std::span<const Screen> screens) const override;

 private:
  const google::protobuf::EnumDescriptor* ed_;
};

// The renderer of an enum field's enumeration; a field of another kind stops the program with "expected enum
// field, got %s" (its kind).
std::shared_ptr<const ValueRenderer> NewEnumValueRenderer(const google::protobuf::FieldDescriptor* field);

}  // namespace sdk::x::tx::signing::textual
