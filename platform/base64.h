// platform/base64.h — standard base64 (RFC 4648 alphabet, with padding).
#pragma once
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "platform/result.h"

namespace platform::base64 {

// The padded standard encoding of `data`.
std::string Encode(ByteView data);

// Decodes padded standard base64. Line feeds and carriage returns are skipped wherever they
// appear; padding is required; nothing but line breaks may follow it. Non-zero bits left over in
// the last character are accepted. A failure reads "illegal base64 data at input byte N", where
// N is the offset into `text` (skipped line breaks included) at which decoding stopped.
Result<Bytes> Decode(std::string_view text);

}  // namespace platform::base64
