// sdk/x/gov/types/genesis.h — the governance module's genesis state: equality, emptiness and the
// unpacking of its proposals' contents.
#pragma once
#include <optional>
#include <vector>

#include "cosmos/gov/v1beta1/genesis.pb.h"
#include "platform/result.h"
#include "sdk/codec/types/any.h"
#include "sdk/codec/types/interface.h"
#include "sdk/codec/types/proto_message.h"
#include "sdk/x/gov/types/proposal.h"

namespace sdk::x::gov::types {

class GenesisState final : public codec::types::ProtoValue<::cosmos::gov::v1beta1::GenesisState>,
                           public codec::types::UnpackInterfacesMessage {
 public:
  GenesisState() = default;
  explicit GenesisState(::cosmos::gov::v1beta1::GenesisState record) : ProtoValue(std::move(record)) {}

  // The record's proposals, with the contents UnpackInterfaces unpacked.
  Proposals GetProposals() const;

  // The starting proposal id, then deposits, votes, proposals, deposit, tally and voting parameters, each
  // by its own equality.
  bool Equal(const GenesisState& other) const;
  // Equal to a genesis state with every field at its default.
  bool Empty() const;

  // Every proposal's content, in order; the first error.
  platform::Result<void> UnpackInterfaces(const codec::types::AnyUnpacker& unpacker) override;

 private:
  // Beside each proposal of the record, by index.
  std::vector<std::optional<codec::types::Any>> contents_;
};

}  // namespace sdk::x::gov::types
