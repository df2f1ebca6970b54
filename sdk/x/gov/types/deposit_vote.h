// sdk/x/gov/types/deposit_vote.h — deposits and votes: emptiness, list equality and text forms.
//
// Records compare by their compact protobuf text form; decoded records hold no unknown fields, so that is
// the same as comparing every field.
#pragma once
#include <string>
#include <vector>

#include "cosmos/gov/v1beta1/gov.pb.h"

namespace sdk::x::gov::types {

// Every field at its default.
bool Empty(const ::cosmos::gov::v1beta1::Deposit& deposit);
bool Empty(const ::cosmos::gov::v1beta1::Vote& vote);

class Deposits {
 public:
  Deposits() = default;
  explicit Deposits(std::vector<::cosmos::gov::v1beta1::Deposit> deposits) : deposits_(std::move(deposits)) {}

  const std::vector<::cosmos::gov::v1beta1::Deposit>& deposits() const { return deposits_; }

  bool Equal(const Deposits& other) const;
  // "[]" when empty; else "Deposits for Proposal <first id>:" and one "\n  <depositor>: <coins>" per deposit.
  std::string String() const;

 private:
  std::vector<::cosmos::gov::v1beta1::Deposit> deposits_;
};

class Votes {
 public:
  Votes() = default;
  explicit Votes(std::vector<::cosmos::gov::v1beta1::Vote> votes) : votes_(std::move(votes)) {}

  const std::vector<::cosmos::gov::v1beta1::Vote>& votes() const { return votes_; }

  bool Equal(const Votes& other) const;
  // "[]" when empty; else "Votes for Proposal <first id>:" and one "\n  <voter>: <options>" per vote, the
  // options as NAME:weight (the weight's 18-place text) separated by a blank.
  std::string String() const;

 private:
  std::vector<::cosmos::gov::v1beta1::Vote> votes_;
};

}  // namespace sdk::x::gov::types
