// sdk/x/gov/types/text.h — helpers of the governance records' text forms.
#pragma once
#include <string>
#include <string_view>

#include <google/protobuf/repeated_ptr_field.h>

#include "cosmos/base/v1beta1/coin.pb.h"

namespace sdk::x::gov::types::detail {

// `text` without leading and trailing Unicode white space.
std::string_view TrimSpace(std::string_view text);

// The coin-list text form ("10uatom,5uvyr"; empty for no coins); a coin whose amount does not read shows
// its amount text as it is.
std::string CoinsText(const google::protobuf::RepeatedPtrField<::cosmos::base::v1beta1::Coin>& coins);

// The 18-place text of a decimal's wire text; "<nil>" when unset; a text that does not read as it is.
std::string DecText(const std::string& wire);

}  // namespace sdk::x::gov::types::detail
