// consensus/types/time/time.h — points in time of consensus records: their canonical form, their texts
// and the range their protobuf form may carry.
#pragma once
#include <google/protobuf/timestamp.pb.h>

#include <string>

#include "consensus/proto/canonical.h"
#include "platform/result.h"

namespace consensus::types::time {

using proto::Timestamp;

// Records hold UTC instants only, so the canonical form is the value itself.
inline Timestamp Canonical(Timestamp t) { return t; }

// RFC 3339 in UTC ("2024-05-06T07:08:09.5Z"), the fraction trimmed and left out when zero.
std::string CanonicalTime(Timestamp t);

// The default date-time text: "2024-05-06 07:08:09.5 +0000 UTC".
std::string DefaultText(Timestamp t);

// Whether the instant lies in the years 1 to 9999 with nanos 0 to 999999999.
bool InRange(Timestamp t);

// The protobuf timestamp, refusing an instant out of range with "timestamp out of range: " and the
// seconds and nanos; the runtime itself accepts any values.
platform::Result<Timestamp> FromProto(const google::protobuf::Timestamp& message);
google::protobuf::Timestamp ToProto(Timestamp t);

}  // namespace consensus::types::time
