// sdk/types/math/coin_proto.h — coins, decimal coins, integers and decimals to and from their protobuf
// messages (cosmos.base.v1beta1).
//
// An amount is always written ("0" for zero and for an absent value); an empty amount text reads as an
// absent value, any other text must be a valid integer or decimal wire form.
#pragma once
#include <string>

#include <google/protobuf/repeated_ptr_field.h>

#include "cosmos/base/v1beta1/coin.pb.h"
#include "platform/result.h"
#include "sdk/types/math/coin.h"
#include "sdk/types/math/dec_coin.h"

namespace sdk::types {

namespace pb = ::cosmos::base::v1beta1;
template <typename T>
using Repeated = google::protobuf::RepeatedPtrField<T>;

pb::Coin CoinToProto(const Coin& coin);
platform::Result<Coin> CoinFromProto(const pb::Coin& message);
void CoinsToProto(const Coins& coins, Repeated<pb::Coin>* out);
// The coins in message order; no sorting or validation.
platform::Result<Coins> CoinsFromProto(const Repeated<pb::Coin>& messages);

pb::DecCoin DecCoinToProto(const DecCoin& coin);
platform::Result<DecCoin> DecCoinFromProto(const pb::DecCoin& message);
void DecCoinsToProto(const DecCoins& coins, Repeated<pb::DecCoin>* out);
platform::Result<DecCoins> DecCoinsFromProto(const Repeated<pb::DecCoin>& messages);

pb::IntProto IntToProto(const Int& v);
platform::Result<Int> IntFromProto(const pb::IntProto& message);
pb::DecProto DecToProto(const Dec& v);
platform::Result<Dec> DecFromProto(const pb::DecProto& message);

// Empty text gives an absent value; otherwise Int::Unmarshal / Dec::Unmarshal.
platform::Result<Int> IntFromWire(const std::string& text);
platform::Result<Dec> DecFromWire(const std::string& text);
// The same, with a text that does not read taken as unset.
Int IntFromWireOrUnset(const std::string& text);
Dec DecFromWireOrUnset(const std::string& text);
// The wire text of a value: empty when unset, the inverse of IntFromWire / DecFromWire.
std::string IntToWire(const Int& v);
std::string DecToWire(const Dec& v);

// The integer's decimal text, or "<nil>" when unset. A text that does not read is shown as it is.
std::string IntProtoString(const pb::IntProto& message);
// The decimal's text form, or "<nil>" when unset. A text that does not read is shown as it is.
std::string DecProtoString(const pb::DecProto& message);

}  // namespace sdk::types
