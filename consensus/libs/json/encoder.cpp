/*
 * Holds the non-template steps of the JSON encoder. The templates in json.h choose a rule by C++
 * type and call these helpers, which append to one shared output string. The helpers that can fail
 * check their input before appending, so an error adds nothing to the output.
 */
#include <fmt/format.h>

#include "consensus/libs/json/json.h"
#include "platform/base64.h"
#include "platform/json.h"
#include "platform/rfc3339.h"

namespace consensus::libs::json::detail {

void AppendString(std::string& out, std::string_view text) {
  platform::json::AppendString(out, text, platform::json::ControlEscapes::kShort);
}

void AppendBase64(std::string& out, platform::ByteView bytes) {
  std::string text = platform::base64::Encode(bytes);
  // The base64 alphabet has no quote, backslash or HTML-sensitive character, so the text needs no
  // escaping.
  out += '"';
  out += text;
  out += '"';
  platform::Wipe(text);  // the bytes may be a private key
}

platform::Result<void> AppendOwnJson(std::string& out, std::string_view json) {
  // The loop below only tracks strings and escapes, so it depends on this parse to reject
  // malformed text.
  if (auto parsed = platform::json::Parse(json); !parsed) {
    return platform::Error::Wrap(parsed.error(), "json: error calling MarshalJSON");
  }
  // Blanks between tokens dropped; inside strings only the HTML-sensitive characters change.
  bool in_string = false;
  // True for the one character after a backslash, so that \" does not end the string.
  bool escaped = false;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (!in_string) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
      if (c == '"') in_string = true;
      out += c;
      continue;
    }
    if (escaped) {
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == '"') {
      in_string = false;
    } else if (c == '<' || c == '>' || c == '&') {
      out += fmt::format("\\u00{:02x}", static_cast<unsigned char>(c));
      continue;
    } else if (c == '\xe2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
               (json[i + 2] == '\xa8' || json[i + 2] == '\xa9')) {
      // These two characters are E2 80 A8 and E2 80 A9 in UTF-8. Skipping two here plus the loop's
      // own step passes all three bytes.
      out += json[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
      i += 2;
      continue;
    }
    out += c;
  }
  return platform::Ok();
}

platform::Result<void> AppendTime(std::string& out, const proto::Timestamp& time) {
  // The text has four digits of year: 0000-01-01T00:00:00Z to 9999-12-31T23:59:59.999999999Z.
  constexpr int64_t kFirstSecond = -62167219200;
  if (time.seconds < kFirstSecond || time.seconds > proto::kMaxTimestampSeconds) {
    return platform::Error("Time.MarshalJSON: year outside of range [0,9999]");
  }
  if (time.nanos < 0 || time.nanos > 999999999) {
    return platform::Error("Time.MarshalJSON: nanoseconds outside of range [0,999999999]");
  }
  out += '"';
  out += platform::FormatRFC3339(time.seconds, time.nanos);
  out += '"';
  return platform::Ok();
}

platform::Error Unregistered(std::string_view type_name) {
  return platform::Error(fmt::format("cannot encode unregistered type {}", type_name));
}

platform::Error MapKeyNotString() { return platform::Error("map key must be string"); }

platform::Result<std::string> Reindent(std::string& compact, std::string_view prefix, std::string_view indent) {
  auto indented = platform::json::Indent(compact, prefix, indent);
  // The compact text is wiped whether or not indenting succeeded, so callers must not use it
  // afterwards.
  platform::Wipe(compact);
  return indented;
}

}  // namespace consensus::libs::json::detail
