/*
 * Turns a single scalar value into one screen of text and reads such a screen back. Format checks
 * which type the Value holds, builds the text and wraps it with ContentScreen; Parse insists on
 * exactly one screen before it looks at the content. The integer and enum renderers work from a
 * descriptor given at construction, while the others hold no state. Failures come back as errors
 * in the Result, except that building an enum renderer for a field of another kind stops the
 * program.
 */
#include "sdk/x/tx/signing/textual/scalars.h"

#include <fmt/format.h>

#include "platform/dec18.h"
#include "platform/hex.h"
#include "platform/int256.h"
#include "platform/sha256.h"
#include "sdk/x/tx/signing/textual/numbers.h"
#include "sdk/x/tx/signing/textual/single_screen.h"

namespace sdk::x::tx::signing::textual {

namespace {

using google::protobuf::FieldDescriptor;
using platform::Error;

// Upper-case hexadecimal with a blank after every fourth digit but the last.
std::string GroupedHex(platform::ByteView bytes) {
  const std::string digits = platform::hex::EncodeUpper(bytes);
  std::string out;
  // Two digits per byte and at most one blank per four digits, so the text never outgrows this
  // reservation.
  out.reserve(digits.size() + digits.size() / 4);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && i % 4 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

// Bytes longer than this are shown by their digest.
constexpr size_t kMaxShownBytes = 35;
// The prefix starts with a letter that is no hexadecimal digit, so Parse cannot mistake grouped
// digits for a digest.
constexpr std::string_view kDigestPrefix = "SHA-256=";

}  // namespace

// Goes by the type held in the value, not by the field's kind; the field matters only to Parse.
// Every integer type is first written as plain decimal text, so that one grouping routine serves
// them all.
Result<std::vector<Screen>> intValueRenderer::Format(const CallContext&, const Value& value) const {
  std::string text;
  if (const auto* v = value.get<int32_t>()) {
    text = std::to_string(*v);
  } else if (const auto* v = value.get<int64_t>()) {
    text = std::to_string(*v);
  } else if (const auto* v = value.get<uint32_t>()) {
    text = std::to_string(*v);
  } else if (const auto* v = value.get<uint64_t>()) {
    text = std::to_string(*v);
  } else if (const auto* v = value.get<std::string>()) {
    // The text is taken unchecked here; FormatInteger below is what refuses one that is not an
    // integer.
    text = *v;
  } else {
    return WrongValue("integer", value);
  }
  auto shown = FormatInteger(text);
  if (!shown) return shown.error();
  return ContentScreen(std::move(*shown));
}

Result<Value> intValueRenderer::Parse(const CallContext&, std::span<const Screen> screens) const {
  if (screens.size() != 1) return Error(fmt::format("expected 1 screen, got: {}", screens.size()));
  auto text = ParseInteger(screens.front().Content);
  if (!text) return text.error();
  switch (field_->type()) {
    case FieldDescriptor::TYPE_INT64:
    case FieldDescriptor::TYPE_INT32: {
      const bool wide = field_->type() == FieldDescriptor::TYPE_INT64;
      // The width limits the accepted range, so the narrowing cast to int32_t below cannot lose
      // anything.
      auto v = ParseSigned(*text, wide ? 64 : 32);
      if (!v) return v.error();
      return wide ? Value::Int64(*v) : Value::Int32(static_cast<int32_t>(*v));
    }
    case FieldDescriptor::TYPE_UINT64:
    case FieldDescriptor::TYPE_UINT32: {
      const bool wide = field_->type() == FieldDescriptor::TYPE_UINT64;
      auto v = ParseUnsigned(*text, wide ? 64 : 32);
      if (!v) return v.error();
      return wide ? Value::Uint64(*v) : Value::Uint32(static_cast<uint32_t>(*v));
    }
    case FieldDescriptor::TYPE_STRING:
      // No width applies to a text field, so an integer beyond 64 bits stays whole; "1'000'000"
      // gives "1000000".
      return Value::String(std::move(*text));
    // Other integer kinds end here too, sint64 for one, although Format would show their values.
    default:
      return Error(fmt::format("parsing integers into a {} field is not supported", field_->type_name()));
  }
}

std::shared_ptr<const ValueRenderer> NewIntValueRenderer(const FieldDescriptor* field) {
  // The renderer keeps the bare pointer, so the field's descriptor pool must outlive it.
  return std::make_shared<intValueRenderer>(field);
}

Result<std::vector<Screen>> decValueRenderer::Format(const CallContext&, const Value& value) const {
  const auto* v = value.get<std::string>();
  if (v == nullptr) return WrongValue("string", value);
  std::string text = *v;
  // The point alone tells the two forms apart: "2500000000000000000" has none and is scaled down
  // to 2.5, while "0.050" skips this step and goes to FormatDecimal as it is.
  if (text.find('.') == std::string::npos) {
    // No point: the wire form, the value times 10^18 as an integer of any length.
    auto scaled = platform::int256::ParseDecimal(text);
    if (!scaled) return Error(fmt::format("invalid decimal: {}", text));
    text = platform::dec18::FormatText(*scaled);
  }
  auto shown = FormatDecimal(text);
  if (!shown) return shown.error();
  return ContentScreen(std::move(*shown));
}

Result<Value> decValueRenderer::Parse(const CallContext&, std::span<const Screen> screens) const {
  if (screens.size() != 1) return Error(fmt::format("expected 1 screen, got: {}", screens.size()));
  auto text = ParseDecimal(screens.front().Content);
  if (!text) return text.error();
  return Value::String(std::move(*text));
}

Result<std::vector<Screen>> boolValueRenderer::Format(const CallContext&, const Value& value) const {
  const auto* v = value.get<bool>();
  if (v == nullptr) return WrongValue("bool", value);
  return ContentScreen(*v ? "True" : "False");
}

Result<Value> boolValueRenderer::Parse(const CallContext&, std::span<const Screen> screens) const {
  auto screen = SingleScreen(screens);
  if (!screen) return screen.error();
  return Value::Bool((*screen)->Content == "True");
}

Result<std::vector<Screen>> bytesValueRenderer::Format(const CallContext&, const Value& value) const {
  const auto* v = value.get<platform::Bytes>();
  if (v == nullptr) return WrongValue("bytes", value);
  // The limit is inclusive: 35 bytes still appear in full, as 70 digits and 17 blanks, and 36
  // bytes are the first to be replaced by a digest.
  if (v->size() > kMaxShownBytes) {
    const auto digest = platform::Sha256(*v);
    return ContentScreen(std::string(kDigestPrefix) + GroupedHex(digest));
  }
  return ContentScreen(GroupedHex(*v));
}

Result<Value> bytesValueRenderer::Parse(const CallContext&, std::span<const Screen> screens) const {
  auto screen = SingleScreen(screens);
  if (!screen) return screen.error();
  const std::string& content = (*screen)->Content;
  // A digest cannot be turned back into its bytes.
  if (content.starts_with(kDigestPrefix)) return Value::Bytes({});
  std::string digits;
  // Blanks are dropped wherever they stand, so the grouping is not checked; "ab cd" reads the same
  // as "ABCD". What remains must be an even number of hexadecimal digits, or Decode fails.
  for (char c : content) {
    if (c != ' ') digits += c;
  }
  auto bytes = platform::hex::Decode(digits);
  if (!bytes) return bytes.error();
  return Value::Bytes(std::move(*bytes));
}

Result<std::vector<Screen>> stringValueRenderer::Format(const CallContext&, const Value& value) const {
  const auto* v = value.get<std::string>();
  if (v == nullptr) return WrongValue("string", value);
  return ContentScreen(*v);
}

Result<Value> stringValueRenderer::Parse(const CallContext&, std::span<const Screen> screens) const {
  auto screen = SingleScreen(screens);
  if (!screen) return screen.error();
  return Value::String((*screen)->Content);
}

Result<std::vector<Screen>> enumValueRenderer::Format(const CallContext&, const Value& value) const {
  const auto* v = value.get<EnumNumber>();
  if (v == nullptr) return WrongValue("enum", value);
  // An open enum can carry a number that its declaration lacks, so the lookup may find nothing.
  // When several names share one number, the first declared is shown.
  const auto* declared = ed_->FindValueByNumber(v->number);
  if (declared == nullptr) {
    return Error(fmt::format("cannot get enum {} variant of number {}", ed_->full_name(), v->number));
  }
  return ContentScreen(declared->name());
}

Result<Value> enumValueRenderer::Parse(const CallContext&, std::span<const Screen> screens) const {
  auto screen = SingleScreen(screens);
  if (!screen) return screen.error();
  const std::string& content = (*screen)->Content;
  // The comparison is exact, including upper and lower case. Each declared name is accepted, so an
  // alias reads back as the number it shares.
  for (int i = 0; i < ed_->value_count(); ++i) {
    if (ed_->value(i)->name() == content) return Value::Enum(ed_->value(i)->number());
  }
  return Error(fmt::format("cannot parse {} as enum on field {}", content, ed_->full_name()));
}

std::shared_ptr<const ValueRenderer> NewEnumValueRenderer(const FieldDescriptor* field) {
  // Checked here because the renderer's methods use the descriptor without testing it for null.
  if (field->enum_type() == nullptr) platform::fatal(fmt::format("expected enum field, got {}", field->type_name()));
  return std::make_shared<enumValueRenderer>(field->enum_type());
}

}  // namespace sdk::x::tx::signing::textual
