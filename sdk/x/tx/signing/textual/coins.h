// sdk/x/tx/signing/textual/coins.h — coins in their display denomination, and read back in their base one.
#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cosmos/bank/v1beta1/bank.pb.h"
#include "cosmos/base/v1beta1/coin.pb.h"
#include "sdk/x/tx/signing/textual/value_renderer.h"

namespace sdk::x::tx::signing::textual {

using Metadata = ::cosmos::bank::v1beta1::Metadata;
using CoinProto = ::cosmos::base::v1beta1::Coin;

// The metadata of a denomination as the caller knows it: none is no error; an error passes through the
// renderers unchanged.
using CoinMetadataQueryFn =
    std::function<Result<std::optional<Metadata>>(const CallContext& context, std::string_view denom)>;

// One coin as shown: "1.5 xyz" in the metadata's display unit when both units are known, else its own
// amount and denomination ("1'000'000 uxyz"). Scaling by a power of ten is exact, rounded to 18 places with
// ties to even; a result beyond the decimal's range fails with "coin %s%s scaled by 10^%d is beyond the
// decimal range" (amount, denomination, exponent).
Result<std::string> CoinDisplayText(const CoinProto& coin, const std::optional<Metadata>& metadata);

// The coins' texts sorted by the denomination shown and joined by ", ", or "zero" for none; `metadata` holds
// one entry per coin. Failures: "formatCoins expect one metadata for each coin; expected %d, got %d",
// "coin %s contains a comma" and those of CoinDisplayText.
Result<std::string> FormatCoins(std::span<const CoinProto> coins, std::span<const std::optional<Metadata>> metadata);

// A shown coin list read back into coins of their base denomination, asking `query` about every item's
// denomination first. Failures: "invalid coin %s" for an item that is not an amount and a denomination,
// "got non-integer coin amount %s" when the base amount is not whole, the errors of `query` and of reading
// the amount as a decimal, and the range failure of CoinDisplayText.
Result<std::vector<CoinProto>> ParseCoins(const CallContext& context, const CoinMetadataQueryFn& query,
                                          std::string_view content);

// cosmos.base.v1beta1.Coin values, and repeated coin fields in one screen without a closing screen.
class coinsValueRenderer final : public RepeatedValueRenderer {
 public:
  explicit coinsValueRenderer(CoinMetadataQueryFn coinMetadataQuerier)
      : coinMetadataQuerier_(std::move(coinMetadataQuerier)) {}

  Result<std::vector<Screen>> Format(const CallContext& context, const Value& value) const override;
  Result<std::vector<Screen>> FormatRepeated(const CallContext& context, const Value& list) const override;
  // "zero" gives an empty coin, any other content the first coin of the list.
  Result<Value> Parse(const CallContext& context, std::span<const Screen> screens) const override;
  // "zero" adds nothing.
  Result<void> ParseRepeated(const CallContext& context, std::span<const Screen> screens,
                             Value::List& list) const override;

 private:
  Result<std::vector<CoinProto>> Read(const CallContext& context, std::span<const Screen> screens) const;

  CoinMetadataQueryFn coinMetadataQuerier_;
};

}  // namespace sdk::x::tx::signing::textual
