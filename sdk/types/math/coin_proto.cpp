/*
 * Converts coins, integers and decimals to and from protobuf messages that carry amounts as text.
 * Reading goes through IntFromWire and DecFromWire, where empty text becomes an absent value and
 * malformed text an error. The message writers put the value's text in directly, so an absent
 * amount goes out as "0" and comes back as zero; IntToWire and DecToWire write empty text instead
 * and so keep the two apart.
 */
#include "sdk/types/math/coin_proto.h"

namespace sdk::types {

Result<Int> IntFromWire(const std::string& text) {
  // Caught before Unmarshal so that a field never set stays distinct from a written "0".
  if (text.empty()) return Int();
  return Int::Unmarshal(text);
}

Result<Dec> DecFromWire(const std::string& text) {
  if (text.empty()) return Dec();
  return Dec::Unmarshal(text);
}

Int IntFromWireOrUnset(const std::string& text) {
  auto v = IntFromWire(text);
  // The error is dropped, so the caller cannot tell malformed text from empty text.
  return v ? *v : Int();
}

Dec DecFromWireOrUnset(const std::string& text) {
  auto v = DecFromWire(text);
  return v ? *v : Dec();
}

std::string IntToWire(const Int& v) { return v.IsNil() ? std::string() : v.String(); }
std::string DecToWire(const Dec& v) { return v.IsNil() ? std::string() : v.Marshal(); }

pb::Coin CoinToProto(const Coin& coin) {
  pb::Coin message;
  message.set_denom(coin.Denom);
  message.set_amount(coin.Amount.String());
  return message;
}

Result<Coin> CoinFromProto(const pb::Coin& message) {
  auto amount = IntFromWire(message.amount());
  if (!amount) return amount.error();
  return Coin{message.denom(), std::move(*amount)};
}

void CoinsToProto(const Coins& coins, Repeated<pb::Coin>* out) {
  // Earlier contents of out are replaced, not appended to.
  out->Clear();
  out->Reserve(static_cast<int>(coins.Len()));
  for (const auto& coin : coins) *out->Add() = CoinToProto(coin);
}

Result<Coins> CoinsFromProto(const Repeated<pb::Coin>& messages) {
  std::vector<Coin> coins;
  coins.reserve(static_cast<size_t>(messages.size()));
  for (const auto& message : messages) {
    auto coin = CoinFromProto(message);
    // The first bad amount ends the read with its error; no partial list is returned.
    if (!coin) return coin.error();
    coins.push_back(std::move(*coin));
  }
  return Coins(std::move(coins));
}

pb::DecCoin DecCoinToProto(const DecCoin& coin) {
  pb::DecCoin message;
  message.set_denom(coin.Denom);
  // Marshal gives the scaled integer without a decimal point: 1.5 becomes 15 followed by 17 zeros.
  message.set_amount(coin.Amount.Marshal());
  return message;
}

Result<DecCoin> DecCoinFromProto(const pb::DecCoin& message) {
  auto amount = DecFromWire(message.amount());
  if (!amount) return amount.error();
  return DecCoin{message.denom(), std::move(*amount)};
}

void DecCoinsToProto(const DecCoins& coins, Repeated<pb::DecCoin>* out) {
  out->Clear();
  out->Reserve(static_cast<int>(coins.Len()));
  for (const auto& coin : coins) *out->Add() = DecCoinToProto(coin);
}

Result<DecCoins> DecCoinsFromProto(const Repeated<pb::DecCoin>& messages) {
  std::vector<DecCoin> coins;
  coins.reserve(static_cast<size_t>(messages.size()));
  for (const auto& message : messages) {
    auto coin = DecCoinFromProto(message);
    if (!coin) return coin.error();
    coins.push_back(std::move(*coin));
  }
  return DecCoins(std::move(coins));
}

pb::IntProto IntToProto(const Int& v) {
  pb::IntProto message;
  message.set_int_(v.String());
  return message;
}

Result<Int> IntFromProto(const pb::IntProto& message) { return IntFromWire(message.int_()); }

pb::DecProto DecToProto(const Dec& v) {
  pb::DecProto message;
  message.set_dec(v.Marshal());
  return message;
}

Result<Dec> DecFromProto(const pb::DecProto& message) { return DecFromWire(message.dec()); }

std::string IntProtoString(const pb::IntProto& message) {
  auto v = IntFromProto(message);
  if (!v) return message.int_();
  return intValueCodec.Stringify(*v);
}

std::string DecProtoString(const pb::DecProto& message) {
  auto v = DecFromProto(message);
  if (!v) return message.dec();
  // Shows the decimal point that the message text lacks: 1 followed by 18 zeros prints as
  // 1.000000000000000000.
  return v->String();
}

}  // namespace sdk::types
