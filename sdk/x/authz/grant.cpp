/*
 * Keeps the typed values of packed fields next to their protobuf records and decides whether they
 * still count. Reads of an authorization go through Current, which prefers the kept Any while it
 * matches the record and otherwise rebuilds one without a typed value. Unpacking fills in the
 * cached value of that Any, writes it to the record and keeps it. Record and kept value have to
 * change together, or the next read finds the value not unpacked.
 */
#include "sdk/x/authz/grant.h"

#include "sdk/types/errors/errors.h"

namespace sdk::x::authz {

namespace errors = sdk::types::errors;
using platform::Result;

namespace {

// Compares the full bytes on each read, which costs time in proportion to the value but lets
// callers change the record without telling the wrapper.
bool Matches(const Any& beside, const google::protobuf::Any& wire) {
  return beside.type_url() == wire.type_url() && platform::ToString(beside.value()) == wire.value();
}

// The field's Any: the one kept beside while it still matches, else the field as decoded.
std::optional<Any> Current(bool has, const google::protobuf::Any& wire, const std::optional<Any>& beside) {
  if (!has) return std::nullopt;
  // Only content counts: a record that is changed and then set back to the same bytes makes the
  // kept value valid again.
  if (beside && Matches(*beside, wire)) return beside;
  return Any::FromProto(wire);
}

Result<std::shared_ptr<Authorization>> AuthorizationOf(const std::optional<Any>& any) {
  if (!any) return errors::Wrap(errors::ErrInvalidType, "authorization is nil");
  const std::shared_ptr<codec::types::ProtoMessage>& cached = any->cached_value();
  // The result shares ownership with the cached message but points at its Authorization base,
  // which is a separate base of the same object. A null `cached` makes the cast null and falls
  // through to the error.
  if (auto* auth = dynamic_cast<Authorization*>(cached.get())) return std::shared_ptr<Authorization>(cached, auth);
  // The first placeholder prints the expected interface as a nil value.
  return errors::Wrapf(errors::ErrInvalidType, "expected <nil>, got {}", cached ? cached->TypeName() : "<nil>");
}

// Unpacks the field's Any as an Authorization and gives what to keep beside (none for an absent field).
Result<std::optional<Any>> UnpackAuthorization(std::optional<Any> current, const codec::types::AnyUnpacker& unpacker) {
  // Only a target for the typed pointer; later reads use the cached value that unpacking leaves in
  // `current`.
  std::shared_ptr<Authorization> auth;
  // An absent Any still goes to the unpacker, which accepts it.
  VYROP_TRY(unpacker.Unpack<Authorization>(current ? &*current : nullptr, &auth));
  return current;
}

}  // namespace

std::optional<Any> Grant::AuthorizationAny() const {
  return Current(record().has_authorization(), record().authorization(), authorization_);
}

void Grant::SetAuthorizationAny(std::optional<Any> any) {
  if (any) {
    *mutable_record().mutable_authorization() = any->ToProto();
  } else {
    mutable_record().clear_authorization();
  }
  // Moved last because ToProto above still reads it. With none, both the record's field and the
  // kept value end up empty.
  authorization_ = std::move(any);
}

Result<std::shared_ptr<Authorization>> Grant::GetAuthorization() const { return AuthorizationOf(AuthorizationAny()); }

Result<void> Grant::ValidateBasic() const {
  auto auth = GetAuthorization();
  if (!auth) return auth.error();
  return (*auth)->ValidateBasic();
}

Result<void> Grant::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  // Works on a copy, so an error leaves the record and the kept value as they were.
  auto unpacked = UnpackAuthorization(AuthorizationAny(), unpacker);
  if (!unpacked) return unpacked.error();
  if (*unpacked) SetAuthorizationAny(std::move(*unpacked));
  return platform::Ok();
}

std::optional<Any> GrantAuthorization::AuthorizationAny() const {
  return Current(record().has_authorization(), record().authorization(), authorization_);
}

Result<void> GrantAuthorization::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  auto unpacked = UnpackAuthorization(AuthorizationAny(), unpacker);
  if (!unpacked) return unpacked.error();
  if (*unpacked) {
    *mutable_record().mutable_authorization() = (*unpacked)->ToProto();
    authorization_ = std::move(*unpacked);
  }
  return platform::Ok();
}

std::optional<Any> GenesisState::AuthorizationAny(int i) const {
  const pb::GrantAuthorization& entry = record().authorization(i);
  static const std::optional<Any> kNone;
  // The vector is empty before unpacking and shorter than the record when entries were added
  // since; such entries read as not unpacked. The static empty value gives the reference something
  // to bind to.
  const auto& beside = static_cast<size_t>(i) < authorizations_.size() ? authorizations_[i] : kNone;
  return Current(entry.has_authorization(), entry.authorization(), beside);
}

Result<void> GenesisState::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  // Makes room for each index used below, and drops values kept for entries the record no longer
  // has.
  authorizations_.resize(record().authorization_size());
  for (int i = 0; i < record().authorization_size(); ++i) {
    auto unpacked = UnpackAuthorization(AuthorizationAny(i), unpacker);
    // Entries before the failing one stay unpacked and those after it are not reached: with a bad
    // entry 1 of three, entry 0 has its typed value and entry 2 is untouched.
    if (!unpacked) return unpacked.error();
    if (*unpacked) {
      *mutable_record().mutable_authorization(i)->mutable_authorization() = (*unpacked)->ToProto();
      authorizations_[i] = std::move(*unpacked);
    }
  }
  return platform::Ok();
}

Grant MsgGrant::GetGrant() const {
  Grant grant(record().grant());
  // The Grant above copied only the record, so the kept typed value has to be passed on
  // separately.
  if (auto any = Current(record().grant().has_authorization(), record().grant().authorization(), authorization_)) {
    grant.SetAuthorizationAny(std::move(any));
  }
  return grant;
}

Result<std::shared_ptr<Authorization>> MsgGrant::GetAuthorization() const { return GetGrant().GetAuthorization(); }

Result<void> MsgGrant::SetAuthorization(std::shared_ptr<Authorization> authorization) {
  // Casts across from the Authorization base to the ProtoMessage base. A null pointer and an
  // authorization that is no ProtoMessage both give null and end in the same error.
  auto message = std::dynamic_pointer_cast<codec::types::ProtoMessage>(authorization);
  if (!message) return errors::Wrap(errors::ErrPackAny, "can't proto marshal <nil>");
  auto any = Any::New(std::move(message));
  if (!any) return any.error();
  *mutable_record().mutable_grant()->mutable_authorization() = any->ToProto();
  authorization_ = std::move(*any);
  return platform::Ok();
}

Result<void> MsgGrant::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  const pb::Grant& grant = record().grant();
  auto unpacked = UnpackAuthorization(Current(grant.has_authorization(), grant.authorization(), authorization_), unpacker);
  if (!unpacked) return unpacked.error();
  if (*unpacked) {
    *mutable_record().mutable_grant()->mutable_authorization() = (*unpacked)->ToProto();
    authorization_ = std::move(*unpacked);
  }
  return platform::Ok();
}

Result<void> MsgExec::SetMsgs(const std::vector<std::shared_ptr<codec::types::ProtoMessage>>& msgs) {
  // Everything is packed here first, so a failure on the last message still leaves the record and
  // `msgs_` unchanged.
  std::vector<std::optional<Any>> packed;
  for (const auto& msg : msgs) {
    auto any = Any::New(msg);
    if (!any) return any.error();
    packed.emplace_back(std::move(*any));
  }
  mutable_record().clear_msgs();
  for (const auto& any : packed) *mutable_record().add_msgs() = any->ToProto();
  msgs_ = std::move(packed);
  return platform::Ok();
}

Result<std::vector<std::shared_ptr<codec::types::ProtoMessage>>> MsgExec::GetMessages() const {
  std::vector<std::shared_ptr<codec::types::ProtoMessage>> out;
  for (int i = 0; i < record().msgs_size(); ++i) {
    // The size test comes first because entries may have been added since: with two kept and three
    // in the record, i = 2 stops there and `msgs_[2]` is not read.
    const bool kept = static_cast<size_t>(i) < msgs_.size() && msgs_[i] && Matches(*msgs_[i], record().msgs(i));
    if (!kept || !msgs_[i]->cached_value()) {
      return errors::Wrapf(errors::ErrInvalidRequest, "messages contains {} which is not a sdk.MsgRequest", "*types.Any");
    }
    out.push_back(msgs_[i]->cached_value());
  }
  return out;
}

// An entry's record and kept value change only after it has unpacked, so a failing entry stays as
// it was while those before it are already done.
Result<void> MsgExec::UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) {
  msgs_.resize(record().msgs_size());
  for (int i = 0; i < record().msgs_size(); ++i) {
    // An element of a repeated field is always present, hence `true`; `current` then always holds
    // a value and may be dereferenced.
    std::optional<Any> current = Current(true, record().msgs(i), msgs_[i]);
    std::shared_ptr<codec::types::ProtoMessage> msg;
    VYROP_TRY(unpacker.Unpack<codec::types::Msg>(&*current, &msg));
    *mutable_record().mutable_msgs(i) = current->ToProto();
    msgs_[i] = std::move(current);
  }
  return platform::Ok();
}

}  // namespace sdk::x::authz
