/*
 * Turns a tree of Values into amino binary or JSON, and keeps the registry of type names that both
 * forms draw on. The factories set a kind and just the members that kind uses, and the codec
 * switches on the kind. In binary, appendBare writes a value without a field number and
 * appendField adds one, each calling the other for nested values; appendJSON walks the tree on its
 * own. A concrete type must be registered before a value of it is marshalled. Registration
 * conflicts stop the program, while marshalling problems come back as errors.
 */
#include "platform/legacy_amino.h"

#include <fmt/format.h>

#include "platform/base64.h"
#include "platform/json.h"
#include "platform/quote.h"
#include "platform/rfc3339.h"
#include "platform/sha256.h"
#include "platform/wire.h"

namespace platform::amino {
namespace {

using wire::AppendDelimited;
using wire::AppendTag;
using wire::AppendVarint;
using wire::WireType;

// The kinds whose bare form is a single varint. appendField packs a list only when all its
// elements are of these kinds.
bool IsVarintKind(Value::Kind kind) {
  return kind == Value::Kind::kBool || kind == Value::Kind::kInt || kind == Value::Kind::kUint;
}

}  // namespace

Value Value::Nil() { return Value(); }

Value Value::Bool(bool b) {
  Value v;
  v.kind_ = Kind::kBool;
  v.boolean_ = b;
  return v;
}

Value Value::Int(int64_t n, int bits) {
  Value v;
  v.kind_ = Kind::kInt;
  v.int_ = n;
  v.bits_ = bits;
  return v;
}

Value Value::Uint(uint64_t n, int bits) {
  Value v;
  v.kind_ = Kind::kUint;
  v.uint_ = n;
  v.bits_ = bits;
  return v;
}

Value Value::String(std::string text) {
  Value v;
  v.kind_ = Kind::kString;
  v.text_ = std::move(text);
  return v;
}

Value Value::Bytes(platform::Bytes bytes) {
  Value v;
  v.kind_ = Kind::kBytes;
  v.bytes_ = std::move(bytes);
  return v;
}

// The seconds share int_ with kInt, so int_ has meaning only together with kind_.
Value Value::Time(int64_t seconds, int32_t nanos) {
  Value v;
  v.kind_ = Kind::kTime;
  v.int_ = seconds;
  v.nanos_ = nanos;
  return v;
}

Value Value::List(std::vector<Value> elements) {
  Value v;
  v.kind_ = Kind::kList;
  v.elements_ = std::move(elements);
  return v;
}

// It has no elements, so its binary matches that of an empty list; only JSON tells the two apart.
Value Value::NilList() {
  Value v;
  v.kind_ = Kind::kList;
  v.nil_list_ = true;
  return v;
}

Value Value::Struct(std::vector<Field> fields) {
  Value v;
  v.kind_ = Kind::kStruct;
  v.fields_ = std::move(fields);
  return v;
}

// The repr becomes the one entry of elements_, which the codec reads with front(). type_name
// serves error texts only: the written name comes from the registry.
Value Value::Concrete(std::type_index type, std::string type_name, Value repr) {
  Value v;
  v.kind_ = Kind::kConcrete;
  v.type_ = type;
  v.text_ = std::move(type_name);
  v.elements_.push_back(std::move(repr));
  return v;
}

// Either form may be absent. Marshalling to the absent one then returns an error.
Value Value::Encoded(std::optional<platform::Bytes> binary, std::optional<std::string> json) {
  Value v;
  v.kind_ = Kind::kEncoded;
  v.encoded_binary_ = std::move(binary);
  v.encoded_json_ = std::move(json);
  return v;
}

bool Value::IsZero() const {
  switch (kind_) {
    case Kind::kNil: return true;
    case Kind::kBool: return !boolean_;
    case Kind::kInt: return int_ == 0;
    case Kind::kUint: return uint_ == 0;
    case Kind::kString: return text_.empty();
    case Kind::kBytes: return bytes_.empty();
    case Kind::kList: return elements_.empty();
    // Times, structs, concrete and encoded values never count as zero, even with nothing but zeros
    // inside. A struct of zero fields is thus still written as a field of length 0, and omit_empty
    // does not drop it.
    default: return false;
  }
}

// A digest starting 00 00 A1 B2 C3 00 D4 E5 F6 07 gives disamb A1 B2 C3 and prefix D4 E5 F6 07.
// Zeros are skipped only ahead of each group; one inside a group is kept.
NameBytes NameToDisfix(std::string_view name) {
  const Sha256Digest digest = Sha256(AsBytes(name));
  size_t i = 0;
  while (i < digest.size() && digest[i] == 0) ++i;
  NameBytes out;
  for (size_t k = 0; k < 3; ++k) out.disamb[k] = digest[i++];
  while (i < digest.size() && digest[i] == 0) ++i;
  for (size_t k = 0; k < 4; ++k) out.prefix[k] = digest[i++];
  return out;
}

void Codec::RegisterInterface(std::type_index type, std::string_view type_name, std::string_view name) {
  // Both maps are checked, so a type is either an interface or a concrete type, not both.
  if (interfaces_.contains(type) || concretes_.contains(type)) {
    fatal(fmt::format("amino: type {} is already registered", type_name));
  }
  // An unnamed interface stays out of names_, so any number of them can be registered without
  // clashing.
  if (!name.empty()) {
    if (names_.contains(name)) fatal(fmt::format("amino: name {} is already registered", quote(name)));
    names_.emplace(std::string(name), type);
  }
  interfaces_.emplace(type, std::string(name));
}

void Codec::RegisterConcrete(std::type_index type, std::string_view type_name, std::string_view name) {
  // The name is mandatory because both the JSON type and the binary prefix come from it.
  if (name.empty()) fatal(fmt::format("amino: concrete type {} needs a name", type_name));
  if (interfaces_.contains(type) || concretes_.contains(type)) {
    fatal(fmt::format("amino: type {} is already registered", type_name));
  }
  if (names_.contains(name)) fatal(fmt::format("amino: name {} is already registered", quote(name)));
  names_.emplace(std::string(name), type);
  // The prefix is computed once here, so marshalling needs only a lookup by type.
  concretes_.emplace(type, Concrete{std::string(name), NameToDisfix(name)});
}

std::optional<std::string> Codec::NameOf(std::type_index type) const {
  const auto it = concretes_.find(type);
  if (it == concretes_.end()) return std::nullopt;
  return it->second.name;
}

// Call this only for kConcrete, the one kind that sets type_. The pointer refers to an entry of
// concretes_, and later registrations do not move map entries.
Result<const Codec::Concrete*> Codec::concreteOf(const Value& value) const {
  const auto it = concretes_.find(*value.type_);
  if (it == concretes_.end()) return Error(fmt::format("amino: unregistered concrete type {}", value.text_));
  return &it->second;
}

Result<Bytes> Codec::MarshalBinaryBare(const Value& value) const {
  Bytes out;
  VYROP_TRY(appendBare(out, value));
  return out;
}

Result<Bytes> Codec::MarshalBinaryLengthPrefixed(const Value& value) const {
  // The bare form is built first because its length has to precede it. A nil value has no bytes
  // and gives just the varint 0.
  auto bare = MarshalBinaryBare(value);
  if (!bare) return bare.error();
  Bytes out;
  AppendVarint(out, bare->size());
  Append(out, *bare);
  return out;
}

Result<void> Codec::appendBare(Bytes& out, const Value& v) const {
  switch (v.kind_) {
    case Value::Kind::kNil: return Ok();
    case Value::Kind::kBool: AppendVarint(out, v.boolean_ ? 1 : 0); return Ok();
    // Negative numbers wrap to 64 bits whatever their declared width: -1 becomes 2^64 - 1, a
    // varint of ten bytes.
    case Value::Kind::kInt: AppendVarint(out, static_cast<uint64_t>(v.int_)); return Ok();
    case Value::Kind::kUint: AppendVarint(out, v.uint_); return Ok();
    case Value::Kind::kString:
      AppendVarint(out, v.text_.size());
      Append(out, AsBytes(v.text_));
      return Ok();
    case Value::Kind::kBytes:
      AppendVarint(out, v.bytes_.size());
      Append(out, v.bytes_);
      return Ok();
    case Value::Kind::kTime:
      // An instant is written like a record with seconds as field 1 and nanoseconds as field 2,
      // each left out when zero. The epoch itself gives no bytes.
      if (v.int_ != 0) {
        AppendTag(out, 1, WireType::kVarint);
        AppendVarint(out, static_cast<uint64_t>(v.int_));
      }
      if (v.nanos_ != 0) {
        AppendTag(out, 2, WireType::kVarint);
        AppendVarint(out, static_cast<uint64_t>(static_cast<int64_t>(v.nanos_)));
      }
      return Ok();
    // A list on its own is written as field 1 of a record, so an empty one gives no bytes.
    case Value::Kind::kList: return appendField(out, 1, v, false);
    case Value::Kind::kStruct:
      for (size_t i = 0; i < v.fields_.size(); ++i) {
        const Field& field = v.fields_[i];
        // The default number comes from the position, counting fields that are left out: in {0,
        // "", 5} the last is still field 3. An explicit number does not shift the fields after it.
        VYROP_TRY(appendField(out, field.number ? field.number : static_cast<uint32_t>(i + 1), field.value, false));
      }
      return Ok();
    case Value::Kind::kConcrete: {
      auto concrete = concreteOf(v);
      if (!concrete) return concrete.error();
      // Only the 4 prefix bytes are written, not the disambiguation, and they appear even when the
      // repr has no bytes.
      Append(out, (*concrete)->bytes.prefix);
      return appendBare(out, v.elements_.front());
    }
    case Value::Kind::kEncoded:
      if (!v.encoded_binary_) return Error("amino: packed value has no binary form");
      Append(out, *v.encoded_binary_);
      return Ok();
  }
  return Ok();
}

Result<void> Codec::appendField(Bytes& out, uint32_t number, const Value& v, bool inList) const {
  // Outside lists, zero values are left out; list elements are always written.
  if (!inList && v.IsZero()) return Ok();
  switch (v.kind_) {
    case Value::Kind::kNil:
      // Reached only inside a list, where an empty entry keeps the places of the elements after
      // it.
      AppendDelimited(out, number, {});
      return Ok();
    case Value::Kind::kBool:
    case Value::Kind::kInt:
    case Value::Kind::kUint:
      AppendTag(out, number, WireType::kVarint);
      return appendBare(out, v);
    case Value::Kind::kList: {
      // The list has elements here: an empty one returned above, and nested lists are refused
      // below. A single non-number makes every element a field of its own.
      bool numbers = true;
      for (const Value& e : v.elements_) numbers = numbers && IsVarintKind(e.kind_);
      if (numbers) {
        Bytes packed;
        // {1, 2, 300} packs to 01 02 AC 02 under one tag with length 4. Zeros stay in, since
        // appendBare does not drop them.
        for (const Value& e : v.elements_) VYROP_TRY(appendBare(packed, e));
        AppendDelimited(out, number, packed);
        return Ok();
      }
      for (const Value& e : v.elements_) {
        if (e.kind_ == Value::Kind::kList) return Error("amino: lists of lists are not supported");
        VYROP_TRY(appendField(out, number, e, true));
      }
      return Ok();
    }
    case Value::Kind::kString:
      // The text goes in directly: appendBare would add a length of its own inside the delimited
      // field.
      AppendDelimited(out, number, AsBytes(v.text_));
      return Ok();
    case Value::Kind::kBytes:
      AppendDelimited(out, number, v.bytes_);
      return Ok();
    default: {
      // Times, structs, concrete and encoded values are built apart because their length comes
      // first. For a concrete value that length includes the prefix.
      Bytes inner;
      VYROP_TRY(appendBare(inner, v));
      AppendDelimited(out, number, inner);
      return Ok();
    }
  }
}

Result<std::string> Codec::MarshalJSON(const Value& value) const {
  std::string out;
  VYROP_TRY(appendJSON(out, value));
  return out;
}

Result<void> Codec::appendJSON(std::string& out, const Value& v) const {
  switch (v.kind_) {
    case Value::Kind::kNil: out += "null"; return Ok();
    case Value::Kind::kBool: out += v.boolean_ ? "true" : "false"; return Ok();
    case Value::Kind::kInt:
      // The declared width decides, not the size of the number: 5 is quoted at the default 64 bits
      // and plain at 32.
      out += v.bits_ > 32 ? fmt::format("\"{}\"", v.int_) : std::to_string(v.int_);
      return Ok();
    case Value::Kind::kUint:
      out += v.bits_ > 32 ? fmt::format("\"{}\"", v.uint_) : std::to_string(v.uint_);
      return Ok();
    case Value::Kind::kString: json::AppendString(out, v.text_); return Ok();
    case Value::Kind::kBytes: out += '"' + base64::Encode(v.bytes_) + '"'; return Ok();
    case Value::Kind::kTime: out += '"' + FormatRFC3339(v.int_, v.nanos_) + '"'; return Ok();
    case Value::Kind::kList:
      if (v.nil_list_) {
        out += "null";
        return Ok();
      }
      out += '[';
      for (size_t i = 0; i < v.elements_.size(); ++i) {
        if (i > 0) out += ',';
        VYROP_TRY(appendJSON(out, v.elements_[i]));
      }
      out += ']';
      return Ok();
    case Value::Kind::kStruct: {
      out += '{';
      bool first = true;
      for (const Field& field : v.fields_) {
        // Without omit_empty a zero field is still written, unlike in binary, where zeros are
        // dropped regardless of the flag. The comma depends on first, not on the index, because
        // leading fields may be skipped.
        if (field.omit_empty && field.value.IsZero()) continue;
        if (!first) out += ',';
        first = false;
        json::AppendString(out, field.json_name);
        out += ':';
        VYROP_TRY(appendJSON(out, field.value));
      }
      out += '}';
      return Ok();
    }
    case Value::Kind::kConcrete: {
      auto concrete = concreteOf(v);
      if (!concrete) return concrete.error();
      out += "{\"type\":";
      json::AppendString(out, (*concrete)->name);
      out += ",\"value\":";
      VYROP_TRY(appendJSON(out, v.elements_.front()));
      out += '}';
      return Ok();
    }
    case Value::Kind::kEncoded:
      if (!v.encoded_json_) return Error("amino: packed value has no JSON form");
      // Copied as it stands, so the caller must supply complete, valid JSON.
      out += *v.encoded_json_;
      return Ok();
  }
  return Ok();
}

}  // namespace platform::amino
