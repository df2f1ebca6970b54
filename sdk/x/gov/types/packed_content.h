// sdk/x/gov/types/packed_content.h — a record's packed content field and the typed value kept beside it,
// shared by the proposal and the submit-proposal message.
//
// The value beside counts only while it still holds the record's type URL and bytes, so a record changed
// or decoded afresh reads as not unpacked.
#pragma once
#include <memory>
#include <optional>

#include <google/protobuf/any.pb.h>

#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/x/gov/types/content.h"

namespace sdk::x::gov::types::detail {

inline bool Matches(const codec::types::Any& beside, const google::protobuf::Any& wire) {
  return beside.type_url() == wire.type_url() && platform::ToString(beside.value()) == wire.value();
}

// The packed content; none when the record has none.
template <class R>
std::optional<codec::types::Any> PackedContent(const R& record, const std::optional<codec::types::Any>& beside) {
  if (!record.has_content()) return std::nullopt;
  if (beside && Matches(*beside, record.content())) return beside;
  return codec::types::Any::FromProto(record.content());
}

// Stores `content` in the record and beside it (none: the field is left out).
template <class R>
void SetPackedContent(R& record, std::optional<codec::types::Any>& beside, std::optional<codec::types::Any> content) {
  if (content) {
    *record.mutable_content() = content->ToProto();
  } else {
    record.clear_content();
  }
  beside = std::move(content);
}

// The unpacked content; null when there is none or it was not unpacked as a Content.
template <class R>
std::shared_ptr<Content> UnpackedContent(const R& record, const std::optional<codec::types::Any>& beside) {
  const auto packed = PackedContent(record, beside);
  if (!packed || !packed->cached_value()) return nullptr;
  return std::dynamic_pointer_cast<Content>(packed->cached_value());
}

// Unpacks the content as a Content; an absent content still goes to the unpacker, which applies its
// bounds before accepting it. The unpacker's error is returned as it is.
template <class R>
platform::Result<void> UnpackContent(R& record, std::optional<codec::types::Any>& beside,
                                     const codec::types::AnyUnpacker& unpacker) {
  std::optional<codec::types::Any> current = PackedContent(record, beside);
  std::shared_ptr<Content> content;
  VYROP_TRY(unpacker.Unpack<Content>(current ? &*current : nullptr, &content));
  if (current) SetPackedContent(record, beside, std::move(current));
  return platform::Ok();
}

}  // namespace sdk::x::gov::types::detail
