/*
 * Turns coins into text in their display unit and reads such text back into base units. When
 * formatting, the renderer asks its querier for each coin's metadata and passes coins and
 * metadata, paired by index, to FormatCoins, which renders, sorts and joins them. When parsing,
 * Read takes the one screen's content to ParseCoins, which splits it, queries every item and then
 * converts the amounts. Both directions find their factor with FindExponents and apply it with
 * ScaleByPowerOfTen, so range limits and rounding are the same each way.
 */
#include "sdk/x/tx/signing/textual/coins.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "platform/int256.h"
#include "sdk/types/math/dec.h"
#include "sdk/x/tx/signing/textual/coerce.h"
#include "sdk/x/tx/signing/textual/numbers.h"
#include "sdk/x/tx/signing/textual/single_screen.h"

namespace sdk::x::tx::signing::textual {

namespace {

using platform::Error;
using platform::int256::BigInt;
using types::Dec;

// Stands for an empty list, which would otherwise give an empty text.
constexpr std::string_view kZero = "zero";
// A bound on the digits of a product worth computing, well past those of the decimal's range.
constexpr size_t kMaxScaledDigits = 200;

// The exponents of the units named `first` and `second`, the later entry winning for a unit listed twice.
struct Exponents {
  // Empty means the unit is not listed, which must stay distinct from exponent 0, a valid entry.
  std::optional<uint32_t> first;
  std::optional<uint32_t> second;
};

// Runs through all units without stopping early, which is what lets a later entry replace an
// earlier one.
Exponents FindExponents(const Metadata& metadata, const std::string& first, const std::string& second) {
  Exponents found;
  for (const auto& unit : metadata.denom_units()) {
    if (unit.denom() == first) found.first = unit.exponent();
    if (unit.denom() == second) found.second = unit.exponent();
  }
  return found;
}

// Decimal digits of the magnitude of `v`.
size_t Digits(const BigInt& v) { return platform::int256::FormatDecimal(abs(v)).size(); }

// `amount` times 10^k, or divided by 10^k, exactly and then rounded to 18 places with ties to even. The power
// is built only when the result can be told from zero and stay in range: exponents come from caller-supplied
// metadata and may reach 2^32 - 1.
Result<Dec> ScaleByPowerOfTen(const Dec& amount, uint32_t k, bool multiply, std::string_view coin) {
  // The amount as a whole number of 10^-18 parts: 15 is held as 15 followed by 18 zeros.
  const BigInt& scaled = amount.Scaled();
  // Zero leaves here before any size check, so even the largest exponent is no failure for it.
  if (scaled.is_zero() || k == 0) return amount;
  const auto beyond = [&] {
    return Error(fmt::format("coin {} scaled by 10^{} is beyond the decimal range", coin, k));
  };
  if (multiply) {
    // A non-zero amount gains k digits; far past the range's 96 digits no power needs building, and below
    // that the decimal's own reader decides.
    if (Digits(scaled) + k > kMaxScaledDigits) return beyond();
    // The product goes through its decimal text so that Unmarshal can refuse what is out of range.
    // An amount of 1 has 19 scaled digits: k = 77 gives 96 and fits, k = 78 gives 97 and is
    // refused here.
    auto product = Dec::Unmarshal(platform::int256::FormatDecimal(scaled * platform::int256::Pow10(k)));
    if (!product) return beyond();
    return *product;
  }
  // A quotient below a tenth of the last place rounds to zero.
  if (k > Digits(scaled)) return types::ZeroDec();
  // From here k is at most the digit count of the amount, so the power stays small enough to
  // build.
  const BigInt power = platform::int256::Pow10(k);
  // Rounding works on the magnitude and the sign returns at the end, so -15 and 15 round alike.
  const BigInt magnitude = abs(scaled);
  BigInt quotient = magnitude / power;
  const BigInt twice_rest = (magnitude % power) * 2;
  // Doubling the remainder compares it with one half without a fraction. For 15 and k = 19 the
  // quotient is 1 and the doubled rest equals the power, a tie, so odd 1 becomes 2; for 25 the
  // quotient 2 is even and stays.
  if (twice_rest > power || (twice_rest == power && (quotient & 1) != 0)) ++quotient;
  return Dec::FromScaled(scaled.sign() < 0 ? BigInt(-quotient) : quotient);
}

// The words of `text` between single blanks.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  // The parts are views into `text`, which must outlive them. Empty text gives one empty part, and
  // two separators in a row give an empty part between them.
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
}

// The message value as a coin.
Result<CoinProto> AsCoin(const Value& value) {
  const google::protobuf::Message* message = value.message();
  if (message == nullptr) return WrongValue(CoinProto::descriptor()->full_name(), value);
  CoinProto coin;
  // Coerced rather than cast, so a dynamic message of the coin type is accepted too.
  VYROP_TRY(coerceToMessage(*message, coin));
  return coin;
}

}  // namespace

Result<std::string> CoinDisplayText(const CoinProto& coin, const std::optional<Metadata>& metadata) {
  // With no other unit to show, the amount is formatted as it stands and no exponents are looked
  // up.
  if (!metadata || metadata->display().empty() || metadata->display() == coin.denom()) {
    auto amount = FormatDecimal(coin.amount());
    if (!amount) return amount.error();
    return *amount + " " + coin.denom();
  }
  const Exponents exponents = FindExponents(*metadata, coin.denom(), metadata->display());
  if (!exponents.first || !exponents.second) {
    // Without both exponents there is no factor, so the coin keeps its own denomination.
    auto amount = FormatInteger(coin.amount());
    if (!amount) return amount.error();
    return *amount + " " + coin.denom();
  }
  auto amount = Dec::FromString(coin.amount());
  if (!amount) return amount.error();
  const uint32_t coin_exponent = *exponents.first;
  const uint32_t display_exponent = *exponents.second;
  const bool multiply = display_exponent < coin_exponent;
  // The smaller exponent is taken from the larger because unsigned subtraction would wrap. With
  // uxyz at 0 and xyz at 6, 1500000 uxyz is divided by 10^6 to 1.5 xyz; 2 xyz shown in uxyz is
  // multiplied to 2'000'000.
  const uint32_t difference = multiply ? coin_exponent - display_exponent : display_exponent - coin_exponent;
  auto scaled = ScaleByPowerOfTen(*amount, difference, multiply, coin.amount() + coin.denom());
  if (!scaled) return scaled.error();
  auto shown = FormatDecimal(scaled->String());
  if (!shown) return shown.error();
  return *shown + " " + metadata->display();
}

Result<std::string> FormatCoins(std::span<const CoinProto> coins, std::span<const std::optional<Metadata>> metadata) {
  if (coins.size() != metadata.size()) {
    return Error(fmt::format("formatCoins expect one metadata for each coin; expected {}, got {}", coins.size(),
                             metadata.size()));
  }
  std::vector<std::string> texts;
  texts.reserve(coins.size());
  for (size_t i = 0; i < coins.size(); ++i) {
    auto text = CoinDisplayText(coins[i], metadata[i]);
    if (!text) return text.error();
    // The list is joined and later split at ", ", so a comma inside a coin's text would blur where
    // items end.
    if (text->find(',') != std::string::npos) return Error(fmt::format("coin {} contains a comma", *text));
    texts.push_back(std::move(*text));
  }
  if (texts.empty()) return std::string(kZero);
  // By the denomination shown, the second word.
  const auto shown_denom = [](const std::string& text) {
    const auto words = Split(text, " ");
    return words.size() > 1 ? words[1] : std::string_view();
  };
  // Stable, so coins shown in the same denomination keep their input order.
  std::stable_sort(texts.begin(), texts.end(),
                   [&](const std::string& a, const std::string& b) { return shown_denom(a) < shown_denom(b); });
  return fmt::format("{}", fmt::join(texts, ", "));
}

Result<std::vector<CoinProto>> ParseCoins(const CallContext& context, const CoinMetadataQueryFn& query,
                                          std::string_view content) {
  struct Item {
    std::string_view amount;
    std::string denom;
  };
  // Three passes follow: every item's shape, then every query, then the amounts. A malformed item
  // therefore fails before anything is queried. Each amount is a view into `content`.
  std::vector<Item> items;
  for (std::string_view text : Split(content, ", ")) {
    const auto words = Split(text, " ");
    if (words.size() != 2) return Error(fmt::format("invalid coin {}", text));
    items.push_back(Item{words[0], std::string(words[1])});
  }
  std::vector<std::optional<Metadata>> metadata;
  metadata.reserve(items.size());
  for (const Item& item : items) {
    auto found = query(context, item.denom);
    if (!found) return found.error();
    metadata.push_back(std::move(*found));
  }
  std::vector<CoinProto> coins;
  coins.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    auto text = ParseDecimal(item.amount);
    if (!text) return text.error();
    auto amount = Dec::FromString(*text);
    if (!amount) return amount.error();
    CoinProto coin;
    // This result stands when there is no metadata, no base, or the item is already in the base
    // unit.
    coin.set_amount(*text);
    coin.set_denom(item.denom);
    const std::optional<Metadata>& meta = metadata[i];
    if (meta && !meta->base().empty() && meta->base() != item.denom) {
      coin.set_denom(meta->base());
      const Exponents exponents = FindExponents(*meta, item.denom, meta->base());
      if (exponents.first && exponents.second) {
        const uint32_t item_exponent = *exponents.first;
        const uint32_t base_exponent = *exponents.second;
        // For "1.5 xyz" the item has exponent 6 and the base 0, so the amount is multiplied by
        // 10^6 to 1500000. A base with the larger exponent divides instead.
        const bool multiply = base_exponent < item_exponent;
        auto base = ScaleByPowerOfTen(*amount, multiply ? item_exponent - base_exponent : base_exponent - item_exponent,
                                      multiply, std::string(item.amount) + item.denom);
        if (!base) return base.error();
        const types::Int whole = base->TruncateInt();
        // Truncating and comparing detects a fraction: 0.0000001 xyz becomes 0.1 uxyz, whose whole
        // part 0 differs, so it is refused.
        if (!types::NewDecFromInt(whole).Equal(*base)) {
          return Error(fmt::format("got non-integer coin amount {}", base->String()));
        }
        coin.set_amount(whole.String());
      }
    }
    coins.push_back(std::move(coin));
  }
  return coins;
}

Result<std::vector<Screen>> coinsValueRenderer::Format(const CallContext& context, const Value& value) const {
  if (!coinMetadataQuerier_) return Error("expected non-nil coin metadata querier");
  auto coin = AsCoin(value);
  if (!coin) return coin.error();
  auto metadata = coinMetadataQuerier_(context, coin->denom());
  if (!metadata) return metadata.error();
  // A single coin is formatted as a list of one, which puts it under the same comma check.
  auto text = FormatCoins(std::span(&*coin, 1), std::span(&*metadata, 1));
  if (!text) return text.error();
  return ContentScreen(std::move(*text));
}

Result<std::vector<Screen>> coinsValueRenderer::FormatRepeated(const CallContext& context, const Value& list) const {
  if (!coinMetadataQuerier_) return Error("expected non-nil coin metadata querier");
  const Value::List* values = list.get<Value::List>();
  if (values == nullptr) return WrongValue("list", list);
  std::vector<CoinProto> coins;
  std::vector<std::optional<Metadata>> metadata;
  coins.reserve(values->size());
  metadata.reserve(values->size());
  // Coins and metadata grow together, one query per element in list order, repeated denominations
  // included. The first error ends the loop.
  for (const Value& value : *values) {
    auto coin = AsCoin(value);
    if (!coin) return coin.error();
    auto found = coinMetadataQuerier_(context, coin->denom());
    if (!found) return found.error();
    coins.push_back(std::move(*coin));
    metadata.push_back(std::move(*found));
  }
  auto text = FormatCoins(coins, metadata);
  if (!text) return text.error();
  return ContentScreen(std::move(*text));
}

Result<std::vector<CoinProto>> coinsValueRenderer::Read(const CallContext& context,
                                                        std::span<const Screen> screens) const {
  auto screen = SingleScreen(screens);
  if (!screen) return screen.error();
  // Tested before the querier, so "zero" can be read even by a renderer that has none.
  if ((*screen)->Content == kZero) return std::vector<CoinProto>();
  if (!coinMetadataQuerier_) return Error("expected non-nil coin metadata querier");
  return ParseCoins(context, coinMetadataQuerier_, (*screen)->Content);
}

Result<Value> coinsValueRenderer::Parse(const CallContext& context, std::span<const Screen> screens) const {
  auto coins = Read(context, screens);
  if (!coins) return coins.error();
  auto coin = std::make_shared<CoinProto>();
  // Coins after the first are dropped, but they were parsed too, so an error in one still fails
  // the call.
  if (!coins->empty()) *coin = std::move(coins->front());
  return Value::Message(std::move(coin));
}

Result<void> coinsValueRenderer::ParseRepeated(const CallContext& context, std::span<const Screen> screens,
                                               Value::List& list) const {
  auto coins = Read(context, screens);
  if (!coins) return coins.error();
  // Appends to what `list` already holds, and only once all coins have parsed, so a failure leaves
  // it untouched.
  for (CoinProto& coin : *coins) list.push_back(Value::Message(std::make_shared<CoinProto>(std::move(coin))));
  return platform::Ok();
}

}  // namespace sdk::x::tx::signing::textual
