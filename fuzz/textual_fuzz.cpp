// Screens read back by the textual value renderers: the first byte picks the renderer, four more give the
// display exponent of the coin metadata, the rest is the screen's content. Parse must answer without stopping
// the program, and what it reads must show again and read back to the same value.
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/duration.pb.h>
#include <google/protobuf/timestamp.pb.h>

#include "fuzz/fuzz.h"
#include "sdk/x/tx/signing/textual/coins.h"
#include "sdk/x/tx/signing/textual/scalars.h"
#include "sdk/x/tx/signing/textual/time.h"

namespace {

namespace textual = sdk::x::tx::signing::textual;
using textual::Screen;
using textual::Value;

const textual::CallContext kContext;

const google::protobuf::FieldDescriptor* Field(const char* name) {
  return google::protobuf::FieldDescriptorProto::descriptor()->FindFieldByName(name);
}

// The one content of a rendering, or nothing when it failed.
std::optional<std::string> Show(const textual::ValueRenderer& renderer, const Value& value) {
  auto screens = renderer.Format(kContext, value);
  if (!screens) return std::nullopt;
  fuzz::Check(screens->size() == 1, "one screen");
  return screens->front().Content;
}

std::vector<Screen> One(std::string content) {
  std::vector<Screen> screens(1);
  screens.front().Content = std::move(content);
  return screens;
}

// Reads `content`, shows the value and reads that again: both readings must be the same value. Durations and
// instants can be read that show beyond what reads back (a duration past its validity range, a year past 9999
// after a zone offset), so for them only a second reading that succeeds is compared.
template <typename Same>
void RoundTrip(const textual::ValueRenderer& renderer, std::string_view content, Same same, bool always = true) {
  auto value = renderer.Parse(kContext, One(std::string(content)));
  if (!value) return;
  const auto shown = Show(renderer, *value);
  if (!shown) {
    fuzz::Check(!always, "a value read shows again");
    return;
  }
  auto again = renderer.Parse(kContext, One(*shown));
  if (!again) {
    fuzz::Check(!always, "a shown value reads back");
    return;
  }
  fuzz::Check(same(*value, *again), "a shown value reads back to itself");
}

template <typename M>
bool SameMessage(const Value& a, const Value& b) {
  const auto* x = dynamic_cast<const M*>(a.message());
  const auto* y = dynamic_cast<const M*>(b.message());
  return x != nullptr && y != nullptr && x->seconds() == y->seconds() && x->nanos() == y->nanos();
}

template <typename T>
bool SameScalar(const Value& a, const Value& b) {
  return a.get<T>() != nullptr && b.get<T>() != nullptr && *a.get<T>() == *b.get<T>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const uint8_t pick = data[0];
  const uint32_t exponent = uint32_t{data[1]} << 24 | uint32_t{data[2]} << 16 | uint32_t{data[3]} << 8 | data[4];
  const std::string_view content = fuzz::Text(data + 5, size - 5);

  switch (pick % 8) {
    case 0:
      RoundTrip(textual::intValueRenderer(Field("number")), content, SameScalar<int32_t>);
      break;
    case 1: {
      // A decimal is read back as text with a point; showing it must not fail where the text is well formed.
      const textual::decValueRenderer renderer;
      if (auto value = renderer.Parse(kContext, One(std::string(content)))) (void)Show(renderer, *value);
      break;
    }
    case 2:
      RoundTrip(textual::durationValueRenderer(), content, SameMessage<google::protobuf::Duration>, false);
      break;
    case 3:
      RoundTrip(textual::timestampValueRenderer(), content, SameMessage<google::protobuf::Timestamp>, false);
      break;
    case 4:
      // Up to 35 bytes are shown as themselves; longer ones by a digest that reads back empty.
      RoundTrip(textual::bytesValueRenderer(), content, [](const Value& a, const Value& b) {
        return a.get<platform::Bytes>()->size() > 35 || SameScalar<platform::Bytes>(a, b);
      });
      break;
    case 5:
      RoundTrip(*textual::NewEnumValueRenderer(Field("type")), content, SameScalar<textual::EnumNumber>);
      break;
    case 6:
      RoundTrip(textual::boolValueRenderer(), content, SameScalar<bool>);
      break;
    default: {
      // Coins under metadata whose display exponent comes from the input, up to 2^32 - 1.
      textual::Metadata metadata;
      metadata.set_base("ubase");
      metadata.set_display("display");
      auto* base = metadata.add_denom_units();
      base->set_denom("ubase");
      auto* display = metadata.add_denom_units();
      display->set_denom("display");
      display->set_exponent(exponent);
      const textual::coinsValueRenderer renderer(
          [&](const textual::CallContext&, std::string_view) -> platform::Result<std::optional<textual::Metadata>> {
            return std::optional<textual::Metadata>(metadata);
          });
      Value::List coins;
      if (renderer.ParseRepeated(kContext, One(std::string(content)), coins)) {
        (void)renderer.FormatRepeated(kContext, Value::ListOf(std::move(coins)));
      }
      break;
    }
  }
  return 0;
}
