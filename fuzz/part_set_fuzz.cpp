// Block parts and part set headers from outside: any bytes read as a protobuf Part, checked and offered to a
// set that collects the parts of fixed data, and read as a protobuf PartSetHeader. A set only ever takes the
// true part of a slot; nothing may crash whatever the index, sizes and proof say.
#include <algorithm>
#include <memory>

#include "consensus/types/part_set.h"
#include "fuzz/fuzz.h"

namespace {

using consensus::types::Part;
using consensus::types::PartBytes;
using consensus::types::PartSet;
using consensus::types::PartSetHeader;

platform::Bytes ToBytes(const std::string& s) { return platform::Bytes(s.begin(), s.end()); }

// Five parts of 4 bytes and a last one of 3: the seeds are parts of this set.
const PartSet& Source() {
  static const PartSet source = consensus::types::NewPartSetFromData(platform::ToBytes("part-set-fuzz-seed-data"), 4);
  return source;
}

void OfferPart(const Part::Proto& message) {
  Part part;
  part.index = message.index();
  part.bytes = PartBytes(ToBytes(message.bytes()));
  part.proof.total = message.proof().total();
  part.proof.index = message.proof().index();
  part.proof.leaf_hash = ToBytes(message.proof().leaf_hash());
  for (const auto& aunt : message.proof().aunts()) part.proof.aunts.push_back(ToBytes(aunt));

  (void)part.ValidateBasic();
  (void)part.String();
  const auto back = part.ToProto();
  fuzz::Check(back.index() == message.index() && back.bytes() == message.bytes() &&
                  back.proof().total() == message.proof().total() && back.proof().index() == message.proof().index() &&
                  back.proof().leaf_hash() == message.proof().leaf_hash() &&
                  std::ranges::equal(back.proof().aunts(), message.proof().aunts()),
              "the protobuf form carries the fields back");

  PartSet set = consensus::types::NewPartSetFromHeader(Source().Header());
  const auto added = set.AddPart(part);
  if (added && *added) {
    const auto truth = Source().GetPart(part.index);
    fuzz::Check(truth != nullptr, "an added part has a slot");
    fuzz::Check(std::ranges::equal(truth->bytes.View(), part.bytes.View()), "only the true part fills a slot");
    fuzz::Check(set.Count() == 1 && set.BitArray().GetIndex(part.index), "the slot is marked");
    fuzz::Check(set.ByteSize() == static_cast<int64_t>(part.bytes.size()), "the size is counted");
    const auto again = set.AddPart(part);
    fuzz::Check(again && !*again, "a slot takes one part");
  } else {
    fuzz::Check(set.Count() == 0 && set.BitArray().IsEmpty(), "a refused part changes nothing");
  }
  (void)set.MarshalJSON();
  (void)set.StringShort();
}

void ReadHeader(const PartSetHeader::Proto& message) {
  auto [header, checked] = consensus::types::PartSetHeaderFromProto(&message);
  fuzz::Check(header.has_value(), "a present message gives a header");
  fuzz::Check(checked.has_value() == (message.hash().empty() || message.hash().size() == 32),
              "the header check is the hash size");
  (void)header->String();
  fuzz::Check(header->ToProto().total() == message.total() && header->ToProto().hash() == message.hash(),
              "the header carries its fields back");
  PartSet set = consensus::types::NewPartSetFromHeader(*header);
  (void)set.StringShort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A collecting set has a slot per part: its callers bound the total (by the largest block), so this
  // target does too.
  Part::Proto part;
  if (part.ParseFromArray(data, static_cast<int>(size))) OfferPart(part);
  PartSetHeader::Proto header;
  if (header.ParseFromArray(data, static_cast<int>(size))) {
    if (header.total() > 1 << 12) header.set_total(header.total() % (1 << 12));
    ReadHeader(header);
  }
  return 0;
}
