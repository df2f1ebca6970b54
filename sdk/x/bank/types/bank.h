// sdk/x/bank/types/bank.h — the bank module's records besides its messages and their rules: balances,
// multi-send inputs and outputs, parameters with their legacy parameter set, send-enabled entries,
// denomination metadata, and the older stored form of a balance.
//
// Every rule checks in a fixed order and returns its first failure. Plain texts unless a registered
// error is named.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "cosmos/bank/v1beta1/bank.pb.h"
#include "platform/bytes.h"
#include "platform/result.h"
#include "sdk/types/address.h"
#include "sdk/types/math/coin.h"
#include "sdk/types/math/int.h"
#include "sdk/types/param_set_pair.h"

namespace sdk::x::bank::types {

namespace pb = ::cosmos::bank::v1beta1;

// The balance's address as an account address (its decoding error when it does not read).
platform::Result<sdk::types::AccAddress> GetAddress(const pb::Balance& balance);
// The coins in record order (an amount text that does not read gives its error).
platform::Result<sdk::types::Coins> GetCoins(const pb::Balance& balance);
// The address decodes as an account address, then the coins pass Coins::Validate; errors unchanged.
platform::Result<void> Validate(const pb::Balance& balance);

// The address decodes ("invalid address" wrapped with "invalid input address: <decoding error>"), then
// the coins are valid, not empty and all positive ("invalid coins" wrapped with the coins' text).
platform::Result<void> ValidateBasic(const pb::Input& input);
// As for Input, with "invalid output address: ...".
platform::Result<void> ValidateBasic(const pb::Output& output);

// A non-empty send_enabled gives "use of send_enabled in params is no longer supported".
platform::Result<void> Validate(const pb::Params& params);
// The denomination rule on `denom`.
platform::Result<void> Validate(const pb::SendEnabled& send_enabled);

// The denomination rule ("invalid denom unit: <rule error>"), then each alias in order: one met before
// in this unit gives "duplicate denomination unit alias %s", a blank one "alias for denom unit %s cannot
// be blank" (naming the unit).
platform::Result<void> Validate(const pb::DenomUnit& unit);
// Name and symbol not blank, base and display valid denominations, then each unit in order (the first
// is the base at exponent 0, later exponents strictly rise; no denomination twice; the unit's own rule),
// and last a unit with the display denomination. Description and URIs are not looked at.
platform::Result<void> Validate(const pb::Metadata& metadata);

inline constexpr char kKeySendEnabled[] = "SendEnabled";
inline constexpr char kKeyDefaultSendEnabled[] = "DefaultSendEnabled";

// The legacy rules on type-erased values; another type gives "invalid parameter type: %T".
// A send-enabled list: "duplicate send enabled parameter found: '%s'" for a denomination met before,
// else each entry's denomination rule.
platform::Result<void> ValidateSendEnabledParams(const sdk::types::ParamValue& value);
// Any bool.
platform::Result<void> ValidateIsBool(const sdk::types::ParamValue& value);

// "SendEnabled" then "DefaultSendEnabled", bound to `params`: the pairs borrow the record.
std::vector<sdk::types::ParamSetPair> ParamSetPairs(pb::Params* params);

// A balance as stored: the integer's text ("" for an absent amount), or in the older form an encoded
// Coin whose amount alone is taken. Bytes that start with a digit or "-" (or none) are the integer
// form and give its reading error; any other bytes are read as a Coin, whose decoding error is
// returned unchanged.
platform::Result<sdk::types::Int> DecodeLegacyBalance(platform::ByteView bytes);

}  // namespace sdk::x::bank::types
