/*
 * Converts signature data between its in-memory tree and two protobuf forms. In the first, a tree
 * of modes travels apart from the signature bytes, and in the second, descriptor data holds mode
 * and signature together. All four conversions call themselves for nested multisignatures, and an
 * error at any depth ends the whole conversion. In the split form the signatures of one level are
 * encoded as a MultiSignature, and the two halves are matched by position alone.
 */
#include "sdk/types/tx/signing/mode_info.h"

#include <climits>

#include <fmt/format.h>

#include "sdk/codec/types/marshal.h"

namespace sdk::types::tx::signing {

using crypto::types::bitarray::CompactBitArray;
using platform::Bytes;
using platform::ByteView;
using platform::Error;
using platform::Result;

namespace {

// The bit array a message carries; absent when the field is.
template <class Multi>
Result<CompactBitArray> BitArrayOf(const Multi& multi) {
  if (!multi.has_bitarray()) return CompactBitArray();
  return CompactBitArray::FromProto(multi.bitarray());
}

// Leaves the field unset when the array has no protobuf form. Calling mutable_bitarray()
// regardless would make it present, and BitArrayOf tells an absent array by that presence.
template <class Multi>
void SetBitArray(const CompactBitArray& bits, Multi& multi) {
  if (auto proto = bits.ToProto()) *multi.mutable_bitarray() = std::move(*proto);
}

}  // namespace

Result<ModeInfoAndSig> SignatureDataToModeInfoAndSig(const SignatureData* data) {
  // Missing data at the top is not an error here and gives a result with neither mode info nor
  // signature, unlike SignatureDataToProto, which refuses it.
  if (data == nullptr) return ModeInfoAndSig{};
  if (const auto* single = dynamic_cast<const SingleSignatureData*>(data)) {
    ModeInfo mode_info;
    mode_info.mutable_single()->set_mode(single->SignMode);
    return ModeInfoAndSig{std::move(mode_info), single->Signature};
  }
  // Anything that is not single must be multi, as the cast to a reference throws for other types.
  const auto& multi = dynamic_cast<const MultiSignatureData&>(*data);
  ModeInfo mode_info;
  auto* out = mode_info.mutable_multi();
  SetBitArray(multi.BitArray, *out);
  MultiSignature sigs;
  for (const auto& nested : multi.Signatures) {
    // A null entry still adds an empty ModeInfo and an empty signature, which keeps both lists the
    // same length. Reading that entry back fails, because its mode info has no case set.
    auto converted = SignatureDataToModeInfoAndSig(nested.get());
    if (!converted) return converted.error();
    *out->add_mode_infos() = converted->mode_info.value_or(ModeInfo());
    sigs.add_signatures(platform::ToString(converted->signature));
  }
  // The encoded list becomes the signature of this level. If the second of two entries is itself a
  // multisignature, the outer list still has two entries, the second being the encoded inner list.
  auto bytes = codec::types::Marshal(sigs);
  if (!bytes) return bytes.error();
  return ModeInfoAndSig{std::move(mode_info), std::move(*bytes)};
}

Result<MultiSignature> DecodeMultiSignature(ByteView bytes) {
  // The parser takes its length as an int, so a larger size has to be refused before the cast
  // below narrows it.
  if (bytes.size() > INT_MAX) return Error("proto: input too large to decode");
  MultiSignature sigs;
  // Parsed by the runtime itself, which keeps unknown fields, so that they can be refused.
  if (!sigs.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    return Error("proto: cannot parse invalid wire-format data");
  }
  // Unknown fields do not make parsing fail, so they have to be looked for separately.
  if (!sigs.GetReflection()->GetUnknownFields(sigs).empty()) return Error("rejecting unrecognized fields found in MultiSignature");
  return sigs;
}

// Rebuilds the tree from a mode info and the bytes belonging to it. The mode info decides how the
// bytes are read: taken as they are for a single signature, decoded as a MultiSignature for a
// multi.
Result<SignatureDataPtr> ModeInfoAndSigToSignatureData(const ModeInfo& mode_info, ByteView sig) {
  switch (mode_info.sum_case()) {
    case ModeInfo::kSingle:
      return SignatureDataPtr(std::make_shared<SingleSignatureData>(mode_info.single().mode(), Bytes(sig.begin(), sig.end())));
    case ModeInfo::kMulti: {
      const auto& multi = mode_info.multi();
      auto sigs = DecodeMultiSignature(sig);
      if (!sigs) return sigs.error();
      // The loop below uses one index for both lists, so their lengths must agree first. Two mode
      // infos with one signature give "expected 2 multisig signatures, got 1".
      if (sigs->signatures_size() != multi.mode_infos_size()) {
        return Error(fmt::format("expected {} multisig signatures, got {}", multi.mode_infos_size(),
                                 sigs->signatures_size()));
      }
      std::vector<SignatureDataPtr> nested;
      nested.reserve(multi.mode_infos_size());
      for (int i = 0; i < multi.mode_infos_size(); ++i) {
        auto data = ModeInfoAndSigToSignatureData(multi.mode_infos(i), platform::ToBytes(sigs->signatures(i)));
        if (!data) return data.error();
        nested.push_back(std::move(*data));
      }
      // Read after the nested entries, so an error in one of them is reported before a bad bit
      // array.
      auto bits = BitArrayOf(multi);
      if (!bits) return bits.error();
      return SignatureDataPtr(std::make_shared<MultiSignatureData>(std::move(*bits), std::move(nested)));
    }
    default:
      return Error("unexpected ModeInfo data type <nil>");
  }
}

// Null is refused at every depth, because nested entries pass through the same check.
Result<DescriptorData> SignatureDataToProto(const SignatureData* data) {
  if (data == nullptr) return Error("unexpected case <nil>");
  DescriptorData out;
  if (const auto* single = dynamic_cast<const SingleSignatureData*>(data)) {
    out.mutable_single()->set_mode(single->SignMode);
    out.mutable_single()->set_signature(platform::ToString(single->Signature));
    return out;
  }
  const auto& multi = dynamic_cast<const MultiSignatureData&>(*data);
  auto* out_multi = out.mutable_multi();
  SetBitArray(multi.BitArray, *out_multi);
  for (const auto& nested : multi.Signatures) {
    auto converted = SignatureDataToProto(nested.get());
    if (!converted) return converted.error();
    *out_multi->add_signatures() = std::move(*converted);
  }
  return out;
}

// The inverse of SignatureDataToProto. Each entry carries its own mode and signature, so there are
// no separate lists whose lengths would have to be compared.
Result<SignatureDataPtr> SignatureDataFromProto(const DescriptorData& data) {
  switch (data.sum_case()) {
    case DescriptorData::kSingle:
      return SignatureDataPtr(
          std::make_shared<SingleSignatureData>(data.single().mode(), platform::ToBytes(data.single().signature())));
    case DescriptorData::kMulti: {
      const auto& multi = data.multi();
      std::vector<SignatureDataPtr> nested;
      nested.reserve(multi.signatures_size());
      for (const auto& entry : multi.signatures()) {
        auto converted = SignatureDataFromProto(entry);
        if (!converted) return converted.error();
        nested.push_back(std::move(*converted));
      }
      auto bits = BitArrayOf(multi);
      if (!bits) return bits.error();
      return SignatureDataPtr(std::make_shared<MultiSignatureData>(std::move(*bits), std::move(nested)));
    }
    default:
      // Reached when neither single nor multi is set, as in a descriptor that came without data.
      return Error("unexpected case <nil>");
  }
}

}  // namespace sdk::types::tx::signing
