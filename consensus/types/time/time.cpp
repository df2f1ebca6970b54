/*
 * Turns timestamps into text and into and out of protobuf; only FromProto checks the range, while
 * ToProto and the text functions take the value as given.
 */
#include "consensus/types/time/time.h"

#include <fmt/format.h>

#include "platform/rfc3339.h"

namespace consensus::types::time {

std::string CanonicalTime(Timestamp t) { return platform::FormatRFC3339(t.seconds, t.nanos); }

std::string DefaultText(Timestamp t) {
  // The RFC 3339 text with the "T" turned into a blank and "Z" into the zone's offset and name.
  std::string text = CanonicalTime(t);
  if (const auto at = text.find('T'); at != std::string::npos) text[at] = ' ';
  // The emptiness test must come first, since back() on an empty string is undefined.
  if (!text.empty() && text.back() == 'Z') text.pop_back();
  return text + " +0000 UTC";
}

bool InRange(Timestamp t) {
  // Nanos count forward even before the epoch: half a second before it is -1 s and 500000000 ns.
  return t.seconds >= proto::kMinTimestampSeconds && t.seconds <= proto::kMaxTimestampSeconds && t.nanos >= 0 &&
         t.nanos <= 999999999;
}

platform::Result<Timestamp> FromProto(const google::protobuf::Timestamp& message) {
  const Timestamp t{message.seconds(), message.nanos()};
  if (!InRange(t)) return platform::Error(fmt::format("timestamp out of range: {}s {}ns", t.seconds, t.nanos));
  return t;
}

google::protobuf::Timestamp ToProto(Timestamp t) {
  google::protobuf::Timestamp out;
  out.set_seconds(t.seconds);
  out.set_nanos(t.nanos);
  return out;
}

}  // namespace consensus::types::time
