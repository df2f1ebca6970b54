// The JSON readers of the application's responses: whatever reads writes back, and what it writes
// reads back as the same message.
#include <string>

#include "consensus/abci/types/types.h"
#include "fuzz/fuzz.h"

namespace {

namespace abci = consensus::abci::types;

// The input is not compared with the output, since one message can be spelled in several ways; the
// first written form is the reference. A refused input ends the check for this type.
template <typename M>
void RoundTrip(std::string_view in) {
  M message;
  auto read = abci::UnmarshalJSON(in, message);
  if (!read) {
    fuzz::Check(!read.error().text().empty(), "every refusal says why");
    return;
  }
  auto json = abci::MarshalJSON(message);
  fuzz::Check(json.has_value(), "a read message writes");
  M again;
  fuzz::Check(abci::UnmarshalJSON(*json, again).has_value(), "written JSON reads back");
  // Comparing protobuf encodings works for any M without a field-by-field comparison.
  fuzz::Check(again.SerializeAsString() == message.SerializeAsString(), "written JSON reads back the same");
  auto twice = abci::MarshalJSON(again);
  fuzz::Check(twice.has_value() && *twice == *json, "the JSON form is stable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in = fuzz::Text(data, size);
  // Every input goes to all five readers, so one corpus entry exercises each of them.
  RoundTrip<abci::ResponseCheckTx>(in);
  RoundTrip<abci::ExecTxResult>(in);
  RoundTrip<abci::ResponseQuery>(in);
  RoundTrip<abci::ResponseCommit>(in);
  RoundTrip<abci::EventAttribute>(in);
  return 0;
}
