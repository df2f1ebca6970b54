/*
 * Holds the codec parts that do not depend on one encoding: length prefixes and YAML output.
 * LengthPrefixed puts a varint size before an encoding, and SplitLengthPrefixed takes it off again
 * and demands that the size match the rest exactly before Unmarshal sees the bytes. MarshalYAML
 * goes through JSON: the message is marshalled, parsed into a value tree, and the tree is emitted
 * recursively.
 */
#include "sdk/codec/codec.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <yaml-cpp/yaml.h>

#include <fmt/format.h>

#include "platform/json.h"
#include "platform/wire.h"
#include "sdk/codec/types/marshal.h"

namespace sdk::codec {
namespace {

using platform::Error;

// A negative n ends up in the error text of SplitLengthPrefixed, so its exact value matters and
// not just its sign.
struct Uvarint {
  uint64_t value = 0;
  int n = 0;  // bytes read; 0: input too short; negative: overflow after -n bytes
};

// An unsigned LEB128 varint as the length-prefix reader of the older codec reads it.
Uvarint ReadUvarint(ByteView bytes) {
  uint64_t x = 0;
  unsigned shift = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Reached when ten bytes all had the continuation bit and another follows; n is then -11. If
    // the input ends after those ten, it counts as too short instead.
    if (i == platform::wire::kMaxVarintSize) return {0, -static_cast<int>(i + 1)};
    const uint8_t b = bytes[i];
    if (b < 0x80) {
      // The tenth byte is shifted by 63, so only 0 or 1 fits; anything larger gives n = -10.
      if (i == platform::wire::kMaxVarintSize - 1 && b > 1) return {0, -static_cast<int>(i + 1)};
      return {x | static_cast<uint64_t>(b) << shift, static_cast<int>(i + 1)};
    }
    x |= static_cast<uint64_t>(b & 0x7f) << shift;
    shift += 7;
  }
  return {};
}

// Text that a YAML reader would take for a number, a boolean or null keeps its quotes.
bool LooksLikeOtherScalar(const std::string& text) {
  static const char* const kWords[] = {"", "~", "null", "Null", "NULL", "true", "True", "TRUE", "false", "False",
                                       "FALSE", "yes", "Yes", "YES", "no", "No", "NO", "on", "On", "ON", "off", "Off", "OFF",
                                       "y", "Y", "n", "N", ".inf", ".nan"};
  for (const char* word : kWords) {
    if (text == word) return true;
  }
  char* end = nullptr;
  // A text that strtod consumes to its end would be read back as a number, such as "12" or "1e5";
  // "12a" leaves a rest and needs no quotes on this account.
  std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

void EmitYAML(YAML::Emitter& out, const platform::json::Value& value) {
  using Kind = platform::json::Value::Kind;
  switch (value.kind) {
    case Kind::kNull: out << YAML::Null; return;
    case Kind::kBool: out << value.boolean; return;
    // Written from its text, without passing through a floating-point type that could drop digits
    // of a large number.
    case Kind::kNumber: out << value.text; return;
    case Kind::kString:
      // The quoting applies to the next scalar only, so later strings are unaffected.
      if (LooksLikeOtherScalar(value.text)) out << YAML::DoubleQuoted;
      out << value.text;
      return;
    case Kind::kArray:
      if (value.elements.empty()) {
        // Flow style gives an empty sequence a visible form, [], since block style has no item to
        // print.
        out << YAML::Flow << YAML::BeginSeq << YAML::EndSeq;
        return;
      }
      out << YAML::BeginSeq;
      for (const auto& e : value.elements) EmitYAML(out, e);
      out << YAML::EndSeq;
      return;
    case Kind::kObject:
    case Kind::kRaw:
      if (value.members.empty()) {
        out << YAML::Flow << YAML::BeginMap << YAML::EndMap;
        return;
      }
      {
        // Keys in byte order, as YAML writers of the chain's tools print them.
        std::vector<const platform::json::Member*> members;
        for (const auto& m : value.members) members.push_back(&m);
        // Sorts pointers, so the parsed values are neither copied nor reordered; members with
        // equal keys keep their order.
        std::stable_sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return a->key < b->key; });
        out << YAML::BeginMap;
        for (const auto* m : members) {
          out << YAML::Key << m->key << YAML::Value;
          EmitYAML(out, m->value);
        }
        out << YAML::EndMap;
      }
      return;
  }
}

}  // namespace

Result<void> Codec::Unmarshal(ByteView bytes, google::protobuf::Message& message) const {
  return types::Unmarshal(bytes, message);
}

Result<void> Codec::UnmarshalLengthPrefixed(ByteView bytes, google::protobuf::Message& message) const {
  auto encoding = SplitLengthPrefixed(bytes);
  if (!encoding) return encoding.error();
  return Unmarshal(*encoding, message);
}

Bytes LengthPrefixed(ByteView encoding) {
  Bytes out;
  // A three-byte encoding 0A 01 41 becomes 03 0A 01 41; an empty one becomes the single byte 00.
  platform::wire::AppendVarint(out, encoding.size());
  platform::Append(out, encoding);
  return out;
}

Result<ByteView> SplitLengthPrefixed(ByteView bytes) {
  const Uvarint size = ReadUvarint(bytes);
  // Must come first: a negative n cast to size_t below would become a huge offset.
  if (size.n < 0) return Error(fmt::format("invalid number of bytes read from length-prefixed encoding: {}", size.n));
  // Empty input gives n = 0 and size 0, which matches a rest of 0 and yields an empty encoding.
  const uint64_t rest = bytes.size() - static_cast<size_t>(size.n);
  if (size.value > rest) return Error(fmt::format("not enough bytes to read; want: {}, got: {}", size.value, rest));
  // Trailing bytes are refused, so the input must hold exactly one message: 01 AA BB wants 1 and
  // has 2.
  if (size.value < rest) return Error(fmt::format("too many bytes to read; want: {}, got: {}", size.value, rest));
  return bytes.subspan(static_cast<size_t>(size.n));
}

Result<std::string> MarshalYAML(const JSONCodec& cdc, const google::protobuf::Message& message) {
  auto json = cdc.MarshalJSON(&message);
  if (!json) return json.error();
  // Parsing the codec's own JSON gives the YAML the same field names and value forms as the JSON
  // output.
  auto value = platform::json::Parse(platform::AsText(*json));
  if (!value) return value.error();
  YAML::Emitter out;
  EmitYAML(out, *value);
  // The emitter's text does not end in a line break, so one is added.
  return std::string(out.c_str()) + "\n";
}

}  // namespace sdk::codec
