/*
 * Turns request text into an Input by decoding straight into its fields, through a table that
 * pairs each key with a member's address.
 */
#include "operator/request.h"

namespace vyrop {

platform::Result<Input> ReadRequest(std::string_view text) {
  namespace json = platform::json;
  Input input;
  const json::Record record{{
      {"dir", &input.Dir},
      {"passphrase", json::CheckedText{&input.Passphrase, &input.PassphraseInvalidUtf8}},
      {"action", &input.Action},
      {"consensus_public_key", &input.PublicKey},
      {"moniker", &input.Moniker},
      {"recipient", &input.Recipient},
      {"amount_uvyr", &input.Amount},
      {"account_number", &input.Account},
      {"sequence", &input.Sequence},
      {"timeout_height", &input.Timeout},
  }};
  auto end = json::Decode(text, &record, {.reject_unknown_fields = true});
  if (!end) return end.error();
  // Decode reports where the first value ended, so a second value, as in `{} {}`, is refused only
  // by this check.
  if (!json::OnlyWhiteSpaceAfter(text, *end)) return platform::Error("trailing input");
  return input;
}

}  // namespace vyrop
