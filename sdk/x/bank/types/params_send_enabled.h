// sdk/x/bank/types/params_send_enabled.h — the parameters' deprecated send-enabled list, which the
// rules still read and the migration empties. Only these accessors are exempt from the deprecation
// warning.
#pragma once
#include <google/protobuf/repeated_ptr_field.h>

#include "cosmos/bank/v1beta1/bank.pb.h"

namespace sdk::x::bank::types {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

inline const google::protobuf::RepeatedPtrField<cosmos::bank::v1beta1::SendEnabled>& ParamsSendEnabled(
    const cosmos::bank::v1beta1::Params& params) {
  return params.send_enabled();
}

inline google::protobuf::RepeatedPtrField<cosmos::bank::v1beta1::SendEnabled>* MutableParamsSendEnabled(
    cosmos::bank::v1beta1::Params* params) {
  return params->mutable_send_enabled();
}

#pragma GCC diagnostic pop

}  // namespace sdk::x::bank::types
