// Consensus records from outside: the first byte picks the record, the rest is read as its protobuf form,
// converted, checked and hashed. Whatever the bytes say, nothing may crash, a converted record carries
// its fields back to protobuf, and its hash is stable.
#include <string>

#include "consensus/types/header.h"
#include "fuzz/fuzz.h"

namespace {

using consensus::types::Header;

void FuzzHeader(platform::ByteView bytes) {
  Header::Proto message;
  if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return;
  auto header = consensus::types::HeaderFromProto(&message);
  if (!header.value) return;
  (void)header.value->ValidateBasic();
  const auto hash = header.value->Hash();
  fuzz::Check(hash == header.value->Hash(), "the header hash is stable");
  fuzz::Check(hash.empty() == header.value->validators_hash.empty(), "a decoded header has a hash with validators");
  (void)header.value->StringIndented("  ");
  const auto proto = header.value->ToProto();
  const auto back = consensus::types::HeaderFromProto(&proto);
  fuzz::Check(back.value && back.value->Hash() == hash, "the protobuf form carries the header back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto rest = fuzz::Input(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      FuzzHeader(rest);
      break;
    default:
      break;
  }
  return 0;
}
