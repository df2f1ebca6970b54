// sdk/x/authz/grant.h — grants, their genesis form, and the grant and execute messages, each record
// with the typed values of its Any fields kept beside it.
//
// A value kept beside counts only while it still holds the record's type URL and bytes, so a record
// changed or decoded afresh reads as not unpacked.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "cosmos/authz/v1beta1/authz.pb.h"
#include "cosmos/authz/v1beta1/genesis.pb.h"
#include "cosmos/authz/v1beta1/tx.pb.h"
#include "platform/result.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/x/authz/authorization.h"

namespace sdk::x::authz {

namespace pb = ::cosmos::authz::v1beta1;
using codec::types::Any;

class Grant final : public codec::types::ProtoValue<pb::Grant>, public codec::types::UnpackInterfacesMessage {
 public:
  Grant() = default;
  explicit Grant(pb::Grant record) : ProtoValue(std::move(record)) {}

  // The packed authorization; none when the record has none.
  std::optional<Any> AuthorizationAny() const;
  void SetAuthorizationAny(std::optional<Any> any);

  // The unpacked authorization. None: "invalid type" wrapped with "authorization is nil"; a value that is
  // no Authorization, or none unpacked: "invalid type" wrapped with "expected <nil>, got %T" (the held
  // value's type, "<nil>" when none).
  platform::Result<std::shared_ptr<Authorization>> GetAuthorization() const;
  // GetAuthorization's checks, then the authorization's own ValidateBasic, unchanged. The expiration is
  // not looked at.
  platform::Result<void> ValidateBasic() const;
  // The authorization as an Authorization; an absent one is accepted.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  std::optional<Any> authorization_;
};

class GrantAuthorization final : public codec::types::ProtoValue<pb::GrantAuthorization>,
                                 public codec::types::UnpackInterfacesMessage {
 public:
  GrantAuthorization() = default;
  explicit GrantAuthorization(pb::GrantAuthorization record) : ProtoValue(std::move(record)) {}

  std::optional<Any> AuthorizationAny() const;
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  std::optional<Any> authorization_;
};

class GenesisState final : public codec::types::ProtoValue<pb::GenesisState>,
                           public codec::types::UnpackInterfacesMessage {
 public:
  GenesisState() = default;
  explicit GenesisState(pb::GenesisState record) : ProtoValue(std::move(record)) {}

  // The packed authorization of entry i (below authorization_size()); none when it has none.
  std::optional<Any> AuthorizationAny(int i) const;
  // Each entry in order; the first error stops.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  // Beside entry i, when unpacked.
  std::vector<std::optional<Any>> authorizations_;
};

class MsgGrant final : public codec::types::ProtoValue<pb::MsgGrant>, public codec::types::UnpackInterfacesMessage {
 public:
  MsgGrant() = default;
  explicit MsgGrant(pb::MsgGrant record) : ProtoValue(std::move(record)) {}

  // The grant with its unpacked authorization.
  Grant GetGrant() const;
  // That of the grant.
  platform::Result<std::shared_ptr<Authorization>> GetAuthorization() const;
  // Packs `authorization` as the grant's authorization; a packing error is returned unchanged. None:
  // "failed packing protobuf message to Any" wrapped with "can't proto marshal <nil>". On failure the
  // record is unchanged.
  platform::Result<void> SetAuthorization(std::shared_ptr<Authorization> authorization);
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  std::optional<Any> authorization_;
};

class MsgExec final : public codec::types::ProtoValue<pb::MsgExec>, public codec::types::UnpackInterfacesMessage {
 public:
  MsgExec() = default;
  explicit MsgExec(pb::MsgExec record) : ProtoValue(std::move(record)) {}

  // Sets the messages, packed (a packing error is returned unchanged; the record is then unchanged).
  platform::Result<void> SetMsgs(const std::vector<std::shared_ptr<codec::types::ProtoMessage>>& msgs);
  // The unpacked messages in order; an entry not unpacked gives "invalid request" wrapped with "messages
  // contains *types.Any which is not a sdk.MsgRequest".
  platform::Result<std::vector<std::shared_ptr<codec::types::ProtoMessage>>> GetMessages() const;
  // Each entry as a Msg in order; the first error stops.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  // Beside entry i, when unpacked.
  std::vector<std::optional<Any>> msgs_;
};

}  // namespace sdk::x::authz
