/*
 * Checks the bank module's protobuf records, exposes its parameters as legacy key and value pairs,
 * and reads a stored balance in either of its two forms. The validators hold no state between
 * calls: each reads one record and returns at the first rule that fails, and metadata validation
 * runs the unit validation for its units in turn. Inputs and outputs share one template, and the
 * blank checks share one white-space scanner that works on raw UTF-8 bytes. The parameter pairs
 * differ from the rest, as they keep a pointer to the caller's record and can write to it.
 */
#include "sdk/x/bank/types/bank.h"

#include <set>

#include <fmt/format.h>

#include "cosmos/base/v1beta1/coin.pb.h"
#include "platform/error.h"
#include "sdk/codec/types/marshal.h"
#include "sdk/types/errors/errors.h"
#include "sdk/x/bank/types/params_send_enabled.h"
#include "sdk/types/math/coin_proto.h"
#include "sdk/types/math/denom.h"

namespace sdk::x::bank::types {

namespace errors = sdk::types::errors;
using platform::Error;
using platform::Ok;
using platform::Result;
using sdk::types::Coins;
using sdk::types::ParamValue;

namespace {

// Length of the Unicode white-space character that starts `text`, or 0 when none starts it.
size_t SpaceAt(std::string_view text) {
  // An index past the end reads as 0, so a sequence cut short, such as a lone 0xC2, matches no
  // case below. The cast matters where char is signed: 0xC2 would otherwise turn negative and
  // never equal the constant.
  const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned b0 = byte(0);
  // The range '\t' to '\r' is 9 to 13: tab, line feed, vertical tab, form feed and carriage
  // return.
  if (b0 == ' ' || (b0 >= '\t' && b0 <= '\r')) return 1;
  if (b0 == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;  // NEL, no-break space
  if (b0 == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) return 3;    // ogham space mark
  if (b0 == 0xE2 && byte(1) == 0x80) {
    const unsigned b2 = byte(2);
    // Third bytes 0x80 to 0x8A are U+2000 to U+200A; the others are U+2028, U+2029 and U+202F. The
    // zero-width space U+200B (0x8B) does not count as white space.
    if ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF) return 3;
  }
  if (b0 == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) return 3;  // medium mathematical space
  if (b0 == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) return 3;  // ideographic space
  return 0;
}

// Empty once white space is trimmed from both ends, i.e. nothing but white space.
bool IsBlank(std::string_view text) {
  // Cutting from the front is enough: the first character that is not white space settles the
  // answer, so the end needs no trimming. Each pass removes at least one byte, and empty text is
  // blank.
  while (!text.empty()) {
    const size_t n = SpaceAt(text);
    if (n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}

// Works for a record that has address() and coins(). The role appears in the address error alone;
// coin errors read the same for inputs and outputs.
template <class Record>
Result<void> ValidateInputOutput(const Record& record, std::string_view role) {
  if (auto addr = sdk::types::AccAddressFromBech32(record.address()); !addr) {
    return errors::Wrapf(errors::ErrInvalidAddress, "invalid {} address: {}", role, addr.error().text());
  }
  auto coins = sdk::types::CoinsFromProto(record.coins());
  if (!coins) return errors::Wrap(errors::ErrInvalidCoins, coins.error().text());
  // All three conditions give the same error. For an empty list the coins' text is empty too, so
  // the message is just ": invalid coins".
  if (!coins->IsValid() || coins->Empty() || !coins->IsAllPositive()) {
    return errors::Wrap(errors::ErrInvalidCoins, coins->String());
  }
  return Ok();
}

// Keeps order and duplicates and applies no rule; duplicates are the concern of
// ValidateSendEnabledParams.
sdk::types::SendEnabledList ToList(const google::protobuf::RepeatedPtrField<pb::SendEnabled>& entries) {
  sdk::types::SendEnabledList list;
  list.reserve(entries.size());
  for (const auto& entry : entries) list.push_back({entry.denom(), entry.enabled()});
  return list;
}

}  // namespace

Result<sdk::types::AccAddress> GetAddress(const pb::Balance& balance) {
  return sdk::types::AccAddressFromBech32(balance.address());
}

Result<Coins> GetCoins(const pb::Balance& balance) { return sdk::types::CoinsFromProto(balance.coins()); }

Result<void> Validate(const pb::Balance& balance) {
  if (auto addr = GetAddress(balance); !addr) return addr.error();
  auto coins = GetCoins(balance);
  if (!coins) return coins.error();
  return coins->Validate();
}

Result<void> ValidateBasic(const pb::Input& input) { return ValidateInputOutput(input, "input"); }
Result<void> ValidateBasic(const pb::Output& output) { return ValidateInputOutput(output, "output"); }

Result<void> Validate(const pb::Params& params) {
  // Only the list is examined, so either value of default_send_enabled passes.
  if (!ParamsSendEnabled(params).empty()) return Error("use of send_enabled in params is no longer supported");
  return Ok();
}

Result<void> Validate(const pb::SendEnabled& send_enabled) { return sdk::types::ValidateDenom(send_enabled.denom()); }

Result<void> Validate(const pb::DenomUnit& unit) {
  if (auto valid = sdk::types::ValidateDenom(unit.denom()); !valid) {
    return Error(fmt::format("invalid denom unit: {}", valid.error().text()));
  }
  // The views point into the unit's own alias strings, which outlive this set.
  std::set<std::string_view> seen;
  for (const std::string& alias : unit.aliases()) {
    // The duplicate check comes first for each alias, yet a repeated blank is still reported as
    // blank, since the first one has already ended the loop.
    if (!seen.insert(alias).second) return Error(fmt::format("duplicate denomination unit alias {}", alias));
    if (IsBlank(alias)) return Error(fmt::format("alias for denom unit {} cannot be blank", unit.denom()));
  }
  return Ok();
}

Result<void> Validate(const pb::Metadata& metadata) {
  if (IsBlank(metadata.name())) return Error("name field cannot be blank");
  if (IsBlank(metadata.symbol())) return Error("symbol field cannot be blank");
  if (auto valid = sdk::types::ValidateDenom(metadata.base()); !valid) {
    return Error(fmt::format("invalid metadata base denom: {}", valid.error().text()));
  }
  if (auto valid = sdk::types::ValidateDenom(metadata.display()); !valid) {
    return Error(fmt::format("invalid metadata display denom: {}", valid.error().text()));
  }

  bool display_found = false;
  std::set<std::string_view> seen;
  for (int i = 0; i < metadata.denom_units_size(); ++i) {
    const pb::DenomUnit& unit = metadata.denom_units(i);
    if (i == 0) {
      if (unit.denom() != metadata.base()) {
        return Error(fmt::format("metadata's first denomination unit must be the one with base denom '{}'",
                                 metadata.base()));
      }
      if (unit.exponent() != 0) {
        return Error(fmt::format("the exponent for base denomination unit {} must be 0", metadata.base()));
      }
    } else if (unit.exponent() <= metadata.denom_units(i - 1).exponent()) {
      // The rise must be strict: exponents 0, 3, 3 fail at the third unit because 3 <= 3. Gaps
      // such as 0, 6 are fine.
      return Error("denom units should be sorted asc by exponent");
    }
    // Rising exponents do not rule out a repeated name: uvyr at 0 and uvyr at 3 pass the order
    // check and stop here.
    if (!seen.insert(unit.denom()).second) return Error(fmt::format("duplicate denomination unit {}", unit.denom()));
    if (unit.denom() == metadata.display()) display_found = true;
    VYROP_TRY(Validate(unit));
  }
  // This also catches a record with no units, for which the loop above never runs.
  if (!display_found) {
    return Error(
        fmt::format("metadata must contain a denomination unit with display denom '{}'", metadata.display()));
  }
  return Ok();
}

Result<void> ValidateSendEnabledParams(const ParamValue& value) {
  auto list = sdk::types::ParamAs<sdk::types::SendEnabledList>(value);
  if (!list) return list.error();
  std::set<std::string_view> seen;
  // The first star opens the Result, the second reaches the list that ParamAs found inside the
  // value.
  for (const auto& entry : **list) {
    if (!seen.insert(entry.denom).second) {
      return Error(fmt::format("duplicate send enabled parameter found: '{}'", entry.denom));
    }
    VYROP_TRY(sdk::types::ValidateDenom(entry.denom));
  }
  return Ok();
}

Result<void> ValidateIsBool(const ParamValue& value) {
  auto flag = sdk::types::ParamAs<bool>(value);
  if (!flag) return flag.error();
  return Ok();
}

std::vector<sdk::types::ParamSetPair> ParamSetPairs(pb::Params* params) {
  using sdk::types::ParamSetPair;
  using sdk::types::SendEnabledList;
  // The lambdas below capture this pointer by value because they outlive the call; the record must
  // stay alive as long as the pairs are used.
  pb::Params* r = params;
  return {
      ParamSetPair::Bind<SendEnabledList>(
          kKeySendEnabled, [r]() -> Result<SendEnabledList> { return ToList(ParamsSendEnabled(*r)); },
          [r](const SendEnabledList& list) {
            // Clearing first makes the setter replace the list: setting two entries over one
            // leaves two, not three.
            MutableParamsSendEnabled(r)->Clear();
            for (const auto& entry : list) {
              pb::SendEnabled* added = MutableParamsSendEnabled(r)->Add();
              added->set_denom(entry.denom);
              added->set_enabled(entry.enabled);
            }
          },
          ValidateSendEnabledParams),
      ParamSetPair::Bind<bool>(
          kKeyDefaultSendEnabled, [r]() -> Result<bool> { return r->default_send_enabled(); },
          [r](const bool& v) { r->set_default_send_enabled(v); }, ValidateIsBool),
  };
}

Result<sdk::types::Int> DecodeLegacyBalance(platform::ByteView bytes) {
  // A Coin encoding starts with a field tag, never with a digit or "-": the first byte tells the forms
  // apart, so an integer out of range is not misread as a Coin.
  const bool integer_form = bytes.empty() || bytes[0] == '-' || (bytes[0] >= '0' && bytes[0] <= '9');
  if (integer_form) {
    // Empty bytes come this way too, and the codec reads them as an absent integer rather than an
    // error.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return sdk::types::intValueCodec.Decode(text);
  }
  ::cosmos::base::v1beta1::Coin coin;
  VYROP_TRY(codec::types::Unmarshal(bytes, coin));
  return sdk::types::IntFromWire(coin.amount());
}

}  // namespace sdk::x::bank::types
