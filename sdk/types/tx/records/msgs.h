// sdk/types/tx/records/msgs.h — transaction messages packed into Any values and read back.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"

namespace sdk::types::tx::records {

using codec::types::Any;
using MsgPtr = std::shared_ptr<codec::types::ProtoMessage>;

// Packs each message in order (type URL, deterministic encoding, the message kept as the cached value).
// The first packing error is returned and no list is given.
platform::Result<std::vector<Any>> SetMsgs(const std::vector<MsgPtr>& msgs);

// The cached values in order. An Any without one fails with "any cached value is nil, %s messages must
// be correctly packed any values" (`name` fills the placeholder).
platform::Result<std::vector<MsgPtr>> GetMsgs(const std::vector<Any>& anys, std::string_view name);

// Unpacks each Any as a transaction message; the first error is returned.
platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker, std::vector<Any>& anys);

}  // namespace sdk::types::tx::records
