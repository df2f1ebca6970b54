/*
 * Turns proposal statuses and vote options into text, by name through the generated descriptors or
 * by number through the low byte.
 */
#include "sdk/x/gov/types/enums.h"

#include <cstdint>

#include <google/protobuf/descriptor.h>

namespace sdk::x::gov::types {

namespace pb = ::cosmos::gov::v1beta1;

namespace {

// proto3 enumerations are open, so a decoded record can hold an undeclared number; it is printed
// in decimal, 99 as "99".
std::string NameOrNumber(const google::protobuf::EnumDescriptor& type, int value) {
  if (const auto* declared = type.FindValueByNumber(value)) return declared->name();
  return std::to_string(value);
}

// The unsigned casts keep the value modulo 256, so 256 gives "0".
std::string LowByte(int value) { return std::to_string(static_cast<uint8_t>(static_cast<uint32_t>(value))); }

}  // namespace

std::string ProposalStatusText(pb::ProposalStatus status) {
  return NameOrNumber(*pb::ProposalStatus_descriptor(), status);
}

std::string VoteOptionText(pb::VoteOption option) { return NameOrNumber(*pb::VoteOption_descriptor(), option); }

std::string ProposalStatusNumber(pb::ProposalStatus status) { return LowByte(status); }

std::string VoteOptionNumber(pb::VoteOption option) { return LowByte(option); }

}  // namespace sdk::x::gov::types
