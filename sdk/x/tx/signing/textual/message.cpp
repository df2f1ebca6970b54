/*
 * Turns protobuf messages into flat lists of titled, indented screens and reads such lists back.
 * messageValueRenderer walks the fields by number, hands each set one to the renderer that the
 * SignModeHandler supplies, and shifts the result one level down under its header; parsing cuts
 * the list into groups and shifts them back up. anyValueRenderer looks up the packed type, lets
 * the handler's renderer show the inner message and puts the type URL first. Format and Parse
 * build the same titles and headers independently, so a change to the text of one has to be made
 * in the other.
 */
#include "sdk/x/tx/signing/textual/message.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>

#include <fmt/format.h>
#include <google/protobuf/any.pb.h>
#include <google/protobuf/dynamic_message.h>

#include "platform/error.h"
#include "sdk/x/tx/signing/textual/coerce.h"
#include "sdk/x/tx/signing/textual/handler.h"
#include "sdk/x/tx/signing/textual/numbers.h"


namespace sdk::x::tx::signing::textual {

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using platform::Error;
using platform::Ok;

// HasField is not defined for repeated fields, so those count as set when they hold an element. A
// field without explicit presence, such as a plain proto3 integer, counts as set only when it
// differs from its default, so a zero there gets no screen.
bool IsSet(const Message& message, const FieldDescriptor* fd) {
  const auto* r = message.GetReflection();
  return fd->is_repeated() ? r->FieldSize(message, fd) > 0 : r->HasField(message, fd);
}

// The element type's name as the repeated header shows it.
std::string ElementName(const FieldDescriptor* fd) {
  // message_type() and enum_type() are null for other kinds of field, which leaves the scalar
  // keyword: a repeated string gives "String".
  if (fd->message_type() != nullptr) return SentenceCase(fd->message_type()->name());
  if (fd->enum_type() != nullptr) return SentenceCase(fd->enum_type()->name());
  return SentenceCase(fd->type_name());
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first run of digits followed by a blank and more text, as in "2 String".
std::optional<std::string_view> LeadingCount(std::string_view content) {
  size_t p = 0;
  while (p < content.size()) {
    if (!IsDigit(content[p])) {
      ++p;
      continue;
    }
    size_t q = p;
    while (q < content.size() && IsDigit(content[q])) ++q;
    // The bound on q + 1 demands text after the blank: "2 String" gives "2", while "2 " and "2"
    // give nothing.
    if (q + 1 < content.size() && content[q] == ' ') return content.substr(p, q - p);
    p = q;  // no start inside this run can do better
  }
  return std::nullopt;
}

// The element name of a title "Name (i/n)".
std::optional<std::string_view> ElementTitleName(std::string_view title) {
  // Reads backwards from the closing parenthesis, so a name that itself holds parentheses or
  // slashes is kept whole. For "Coins (1/2)" p steps over "2", the slash and "1", then finds " ("
  // and returns "Coins".
  if (!title.ends_with(')')) return std::nullopt;
  size_t p = title.size() - 1;
  size_t digits = 0;
  while (p > 0 && IsDigit(title[p - 1])) --p, ++digits;
  if (digits == 0 || p == 0 || title[p - 1] != '/') return std::nullopt;
  --p;
  digits = 0;
  while (p > 0 && IsDigit(title[p - 1])) --p, ++digits;
  // p < 2 is tested first because substr(p - 2, 2) would otherwise start from a wrapped-around
  // index.
  if (digits == 0 || p < 2 || title.substr(p - 2, 2) != " (") return std::nullopt;
  if (p - 2 == 0) return std::nullopt;
  return title.substr(0, p - 2);
}

// `screens` each one level deeper; the first one titled `title` when given.
void Nest(std::vector<Screen>& screens, const std::string* title) {
  for (Screen& s : screens) ++s.Indent;
  if (title != nullptr && !screens.empty()) screens.front().Title = *title;
}

// The screen at `start` and the following ones of level 2 or more, each one level higher.
std::vector<Screen> Group(std::span<const Screen> screens, size_t start) {
  std::vector<Screen> group;
  for (size_t i = start; i < screens.size(); ++i) {
    // The start screen is taken whatever its level, so a group is never empty. With levels 1, 2,
    // 3, 1 from index 0 the group is the first three, returned as 0, 1, 2, which is the shape a
    // nested renderer's Parse expects.
    if (i > start && screens[i].Indent < 2) break;
    group.push_back(screens[i]);
    --group.back().Indent;
  }
  return group;
}

google::protobuf::DynamicMessageFactory& DynamicFactory() {
  static google::protobuf::DynamicMessageFactory factory;  // its prototypes live as long as the process
  return factory;
}

// The compiled prototype of `url`, else a dynamic one of the file resolver's descriptor; `not_found` makes the
// error of the file resolver.
template <typename NotFound>
Result<const Message*> FindPrototype(const SignModeHandler& tr, std::string_view url, NotFound not_found) {
  auto prototype = tr.TypeResolver().FindMessageByURL(url);
  if (prototype) return *prototype;
  // Only this exact error text leads on to the file resolver; another failure of the type resolver
  // is returned as it is.
  if (prototype.error().text() != "proto: not found") return prototype.error();
  std::string_view name = url;
  // Descriptor names carry no leading slash: "/a.b.Msg" is looked up as "a.b.Msg".
  if (name.starts_with('/')) name.remove_prefix(1);
  auto desc = tr.FileResolver().FindDescriptorByName(name);
  if (!desc) return not_found(name, desc.error());
  return DynamicFactory().GetPrototype(*desc);
}

}  // namespace

std::string SentenceCase(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '_', ' ');
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  // Only the first character changes case, so "max_gas_used" gives "Max gas used".
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

messageValueRenderer::messageValueRenderer(const SignModeHandler* tr, const Descriptor* msgDesc)
    : tr_(tr), msgDesc_(msgDesc) {
  // The descriptor lists fields in declaration order, hence the sort. The field pointers are
  // borrowed from the descriptor and tr_ is a plain pointer, so both the descriptor and the
  // handler must outlive this renderer.
  for (int i = 0; i < msgDesc->field_count(); ++i) fds_.push_back(msgDesc->field(i));
  std::sort(fds_.begin(), fds_.end(), [](auto* a, auto* b) { return a->number() < b->number(); });
}

// The short name without its package. anyValueRenderer spells out the same text when it drops or
// restores this header, so the two must stay alike.
std::string messageValueRenderer::Header() const { return fmt::format("{} object", msgDesc_->name()); }

Result<std::vector<Screen>> messageValueRenderer::Format(const CallContext& context, const Value& value) const {
  const Message* message = value.message();
  const std::string got = message == nullptr ? value.TypeName() : message->GetDescriptor()->full_name();
  if (message == nullptr || got != msgDesc_->full_name()) {
    return Error(fmt::format("bad message type: want \"{}\", got \"{}\"", msgDesc_->full_name(), got));
  }
  std::vector<Screen> screens(1);
  screens.front().Content = Header();
  for (const FieldDescriptor* fd : fds_) {
    if (!IsSet(*message, fd)) continue;
    VYROP_ASSIGN(renderer, tr_->GetFieldValueRenderer(fd));
    const Value field_value = FieldValue(*message, fd);
    std::vector<Screen> sub;
    if (fd->is_repeated()) {
      // A renderer that also implements RepeatedValueRenderer lays out the whole list itself. For
      // the others the list gets a count, numbered elements and an end screen; Parse makes the
      // same choice with the same cast.
      if (const auto* repeated = dynamic_cast<const RepeatedValueRenderer*>(renderer.get())) {
        VYROP_ASSIGN_TO(sub, repeated->FormatRepeated(context, field_value));
      } else {
        VYROP_ASSIGN_TO(sub, FormatRepeated(context, fd, *renderer, field_value));
      }
    } else {
      VYROP_ASSIGN_TO(sub, renderer->Format(context, field_value));
    }
    // A set field without a screen would leave no trace in the output, so it is an error. Nest
    // also needs a first screen to carry the title.
    if (sub.empty()) return Error(fmt::format("empty rendering for field {}", fd->name()));
    const std::string title = SentenceCase(fd->name());
    Nest(sub, &title);
    screens.insert(screens.end(), std::make_move_iterator(sub.begin()), std::make_move_iterator(sub.end()));
  }
  return screens;
}

// Builds the generic list layout. A field "amount" with two Coin elements gives "2 Coin", then
// elements titled "Amount (1/2)" and "Amount (2/2)" one level down, then "End of Amount" at the
// level of the count. The caller nests all of it once more and titles the count screen "Amount".
Result<std::vector<Screen>> messageValueRenderer::FormatRepeated(const CallContext& context, const FieldDescriptor* fd,
                                                                 const ValueRenderer& renderer,
                                                                 const Value& value) const {
  const Value::List* list = value.get<Value::List>();
  if (list == nullptr) return Error(fmt::format("got non-List value {}", value.TypeName()));
  const std::string name = SentenceCase(fd->name());
  std::vector<Screen> screens(1);
  screens.front().Content = fmt::format("{} {}", list->size(), ElementName(fd));
  for (size_t i = 0; i < list->size(); ++i) {
    VYROP_ASSIGN(sub, renderer.Format(context, (*list)[i]));
    if (sub.empty()) return Error("empty rendering");
    const std::string title = fmt::format("{} ({}/{})", name, i + 1, list->size());
    Nest(sub, &title);
    screens.insert(screens.end(), std::make_move_iterator(sub.begin()), std::make_move_iterator(sub.end()));
  }
  Screen end;
  end.Content = "End of " + name;
  screens.push_back(std::move(end));
  return screens;
}

// Rebuilds the message by walking fields and screens side by side. idx points at the first screen
// not yet consumed and fds_ has the order Format used, so one pass is enough.
Result<Value> messageValueRenderer::Parse(const CallContext& context, std::span<const Screen> screens) const {
  if (screens.empty()) return Error("expect at least one screen");
  const std::string header = Header();
  if (screens.front().Content != header) {
    return Error(fmt::format("bad header: want \"{}\", got \"{}\"", header, screens.front().Content));
  }
  if (screens.front().Indent != 0) {
    return Error(fmt::format("bad message indentation: want 0, got {}", screens.front().Indent));
  }
  VYROP_ASSIGN(prototype, GlobalTypes()->FindMessageByName(msgDesc_->full_name()));
  // New() hands over a fresh object that the shared_ptr owns; the prototype itself is left
  // untouched.
  std::shared_ptr<Message> message(prototype->New());

  size_t idx = 1;
  for (const FieldDescriptor* fd : fds_) {
    if (idx >= screens.size()) break;
    VYROP_ASSIGN(renderer, tr_->GetFieldValueRenderer(fd));
    if (screens[idx].Indent != 1) {
      return Error(fmt::format("bad message indentation: want 1, got {}", screens[idx].Indent));
    }
    // A different title means this field was unset when the screens were made. With fields a, b
    // and c and only c set, a and b are passed over while idx stays on the screen titled "C".
    if (screens[idx].Title != SentenceCase(fd->name())) continue;
    std::vector<Screen> group = Group(screens, idx);
    idx += group.size();
    if (fd->is_repeated()) {
      Value::List list;
      if (const auto* repeated = dynamic_cast<const RepeatedValueRenderer*>(renderer.get())) {
        VYROP_TRY(repeated->ParseRepeated(context, group, list));
      } else {
        VYROP_TRY(ParseRepeated(context, fd, *renderer, group, list));
        // The end screen sits at the same level as the count screen, so Group stopped before it
        // and it has to be stepped over here. Lists read by a RepeatedValueRenderer get no such
        // step.
        ++idx;  // the closing screen
      }
      VYROP_TRY(SetFieldValue(*message, fd, Value::ListOf(std::move(list))));
    } else {
      VYROP_ASSIGN(field_value, renderer->Parse(context, group));
      VYROP_TRY(SetFieldValue(*message, fd, field_value));
    }
  }
  return Value::Message(std::move(message));
}

// Expects a group from Group: the count screen at level 0 and each element's first screen at level
// 1. The group has at least one screen, which makes front() valid.
Result<void> messageValueRenderer::ParseRepeated(const CallContext& context, const FieldDescriptor*,
                                                 const ValueRenderer& renderer, std::span<const Screen> screens,
                                                 Value::List& list) const {
  const auto count_text = LeadingCount(screens.front().Content);
  if (!count_text) return Error("failed to match <int> <field_kind>");
  // LeadingCount returns nothing but digits, so the only failure left here is a count above the
  // int64_t range.
  auto count = ParseSigned(*count_text, 64);
  if (!count) {
    return Error::Wrap(count.error(), fmt::format("malformed length: \"{}\" with error", *count_text));
  }
  // The count is only what the screens claim: nothing is reserved by it.
  if (screens.size() < 2) return Error("element malformed: no element screen after the header");
  const auto name = ElementTitleName(screens[1].Title);
  if (!name) return Error("element malformed");
  size_t idx = 1;
  // Each element group holds at least its first screen, so idx moves on in every pass and a huge
  // count ends with the screens.
  for (int64_t j = 1; j <= *count && idx < screens.size(); ++j) {
    std::vector<Screen> element = Group(screens, idx);
    idx += element.size();
    const std::string prefix = fmt::format("{} ({}/{}): ", *name, j, *count);
    // An element's content may carry its counter too, as in "Coins (1/2): text". It is cut off so
    // that the element renderer sees just "text"; other content passes unchanged.
    if (element.front().Content.starts_with(prefix)) element.front().Content.erase(0, prefix.size());
    VYROP_ASSIGN(value, renderer.Parse(context, element));
    list.push_back(std::move(value));
  }
  return Ok();
}

std::shared_ptr<const ValueRenderer> NewMessageValueRenderer(const SignModeHandler* tr, const Descriptor* msgDesc) {
  return std::make_shared<messageValueRenderer>(tr, msgDesc);
}

// Unpacks the Any and renders its content through the handler. The type must be known to one of
// the two resolvers, otherwise there is no prototype to parse the bytes into.
Result<std::vector<Screen>> anyValueRenderer::Format(const CallContext& context, const Value& value) const {
  const Message* message = value.message();
  if (message == nullptr) return Error(fmt::format("expected google.protobuf.Any, got {}", value.TypeName()));
  google::protobuf::Any any;
  VYROP_TRY(coerceToMessage(*message, any));
  VYROP_ASSIGN(prototype, FindPrototype(*tr_, any.type_url(), [&](std::string_view, const Error& cause) {
                 return Error::Wrap(cause, fmt::format("protoFiles does not have descriptor {}", any.type_url()));
               }));
  std::shared_ptr<Message> inner(prototype->New());
  // The protobuf parser takes sizes as int, so longer payloads are refused before the call.
  if (any.value().size() > INT_MAX || !inner->ParseFromString(any.value())) {
    return Error(fmt::format("failed to unmarshal {}: proto: cannot parse invalid wire-format data", any.type_url()));
  }
  auto renderer = tr_->GetMessageValueRenderer(inner->GetDescriptor());
  VYROP_ASSIGN(sub, renderer->Format(context, Value::Message(inner)));
  std::vector<Screen> screens(1);
  screens.front().Content = any.type_url();
  if (dynamic_cast<const messageValueRenderer*>(renderer.get()) != nullptr) {
    const std::string header = fmt::format("{} object", inner->GetDescriptor()->name());
    // The header is about to be dropped, so it is first checked to be the one that Parse will put
    // back.
    if (sub.empty() || sub.front().Content != header) {
      return Error(fmt::format("any internal message expects {}, got {}", header,
                               sub.empty() ? std::string() : sub.front().Content));
    }
    // The fields already stand at level 1 under the dropped header, so they fit below the type URL
    // without another shift. Screens of other renderers start at level 0 and need the Nest call.
    screens.insert(screens.end(), std::make_move_iterator(sub.begin() + 1), std::make_move_iterator(sub.end()));
  } else {
    Nest(sub, nullptr);
    screens.insert(screens.end(), std::make_move_iterator(sub.begin()), std::make_move_iterator(sub.end()));
  }
  return screens;
}

// Mirrors Format: the first screen names the type, the rest are the packed message's screens one
// level down.
Result<Value> anyValueRenderer::Parse(const CallContext& context, std::span<const Screen> screens) const {
  if (screens.empty()) return Error("expect at least one screen");
  if (screens.front().Indent != 0) {
    return Error(fmt::format("bad indentation: want 0, got {}", screens.front().Indent));
  }
  VYROP_ASSIGN(prototype, FindPrototype(*tr_, screens.front().Content, [](std::string_view name, const Error& cause) {
                 return Error::Wrap(cause, fmt::format("textual protoFiles does not have descriptor {}", name));
               }));
  std::vector<Screen> sub;
  for (size_t i = 1; i < screens.size(); ++i) {
    if (screens[i].Indent <= 0) return Error(fmt::format("bad indent for subscreen {}: {}", i, screens[i].Indent));
    sub.push_back(screens[i]);
    --sub.back().Indent;
  }
  const Descriptor* desc = prototype->GetDescriptor();
  auto renderer = tr_->GetMessageValueRenderer(desc);
  if (dynamic_cast<const messageValueRenderer*>(renderer.get()) != nullptr) {
    // Undoes the shift above, because the message renderer wants its fields at level 1 below a
    // level 0 header. A field screen thus goes from 1 to 0 and back to 1, behind the restored
    // "Name object".
    for (Screen& s : sub) ++s.Indent;
    Screen header;
    header.Content = fmt::format("{} object", desc->name());
    sub.insert(sub.begin(), std::move(header));
  }
  VYROP_ASSIGN(value, renderer->Parse(context, sub));
  const Message* inner = value.message();
  if (inner == nullptr) return Error(fmt::format("expected a message, got {}", value.TypeName()));
  auto any = std::make_shared<google::protobuf::Any>();
  // The URL is built from the descriptor's full name with a leading slash, not copied from the
  // first screen.
  any->set_type_url("/" + desc->full_name());
  if (!inner->SerializeToString(any->mutable_value())) return Error("failed to marshal " + desc->full_name());
  return Value::Message(std::move(any));
}

}  // namespace sdk::x::tx::signing::textual
