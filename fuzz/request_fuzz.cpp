// The request reader over the first 24000 bytes of standard input. What it accepts, written back as JSON,
// reads back as the same request.
#include <algorithm>

#include "fuzz/fuzz.h"
#include "operator/request.h"
#include "platform/json.h"

namespace {

using platform::json::Value;

std::string Render(const vyrop::Input& in) {
  Value object = Value::Object();
  object.Add("dir", Value::String(in.Dir))
      .Add("passphrase", Value::String(in.Passphrase))
      .Add("action", Value::String(in.Action))
      .Add("consensus_public_key", Value::String(in.PublicKey))
      .Add("moniker", Value::String(in.Moniker))
      .Add("recipient", Value::String(in.Recipient))
      .Add("amount_uvyr", Value::Int(in.Amount))
      .Add("account_number", Value::Uint(in.Account))
      .Add("sequence", Value::Uint(in.Sequence))
      .Add("timeout_height", Value::Uint(in.Timeout));
  return platform::json::WriteCompact(object);
}

bool Same(const vyrop::Input& a, const vyrop::Input& b) {
  return a.Dir == b.Dir && a.Passphrase == b.Passphrase && a.Action == b.Action && a.PublicKey == b.PublicKey &&
         a.Moniker == b.Moniker && a.Recipient == b.Recipient && a.Amount == b.Amount && a.Account == b.Account &&
         a.Sequence == b.Sequence && a.Timeout == b.Timeout;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, std::min(size, vyrop::kRequestLimit));
  auto input = vyrop::ReadRequest(text);
  if (!input) {
    fuzz::Check(!input.error().text().empty(), "every refusal says why");
    return 0;
  }
  // Text fields hold valid UTF-8 (invalid bytes are read as U+FFFD), so the JSON writer keeps them as they are.
  const std::string rendered = Render(*input);
  auto again = vyrop::ReadRequest(rendered);
  fuzz::Check(again.has_value(), "a written request reads back");
  fuzz::Check(Same(*input, *again), "a written request reads back unchanged");
  return 0;
}
