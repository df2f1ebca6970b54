/*
 * Checks the conversions between signature data and its two protobuf forms: mode info with raw
 * signature bytes, and signature descriptors. Most round trips start from the two-of-three value
 * made by TwoOfThree, go through one conversion and come back through its reverse. Expected
 * encodings are put together by hand with Field, so the encoder is measured against the wire
 * format and not against itself. The refusal tests compare the full error text, because the text
 * shows which check stopped the input.
 */
#include "sdk/types/tx/signing/mode_info.h"

#include <gtest/gtest.h>

#include <string>

#include "sdk/codec/types/marshal.h"

namespace sdk::types::tx::signing {
namespace {

using crypto::types::bitarray::CompactBitArray;
using crypto::types::bitarray::NewCompactBitArray;
using platform::Bytes;
namespace v1beta1 = cosmos::tx::signing::v1beta1;

std::string Str(const Bytes& bytes) { return platform::ToString(bytes); }
Bytes B(const std::string& text) { return platform::ToBytes(text); }

// One length-delimited protobuf field: tag byte, length, contents. The length is written as a
// single byte, so contents must stay under 128 bytes, where a varint needs no second byte.
// Field('\x0a', "s1") gives 0a 02 73 31.
std::string Field(char tag, const std::string& contents) {
  return std::string(1, tag) + static_cast<char>(contents.size()) + contents;
}

// Indexes count from 0 and must be below `size`; their order in the list makes no difference.
CompactBitArray Bits(int64_t size, std::initializer_list<int64_t> set) {
  CompactBitArray bits = NewCompactBitArray(size);
  for (const auto i : set) bits.SetIndex(i, true);
  return bits;
}

// Members 0 and 2 signed, so "s1" belongs to member 0 and "s2" to member 2. The modes differ as
// well, so a conversion that swapped the entries would be noticed.
std::shared_ptr<MultiSignatureData> TwoOfThree() {
  return std::make_shared<MultiSignatureData>(
      Bits(3, {0, 2}),
      std::vector<SignatureDataPtr>{std::make_shared<SingleSignatureData>(v1beta1::SIGN_MODE_DIRECT, B("s1")),
                                    std::make_shared<SingleSignatureData>(v1beta1::SIGN_MODE_LEGACY_AMINO_JSON, B("s2"))});
}

// The reference cast throws std::bad_cast for multi data, which fails the test. `data` must not be
// null, and the result lives only as long as the data does.
const SingleSignatureData& AsSingle(const SignatureDataPtr& data) {
  return dynamic_cast<const SingleSignatureData&>(*data);
}

TEST(ModeInfoAndSig, APlaceholderDirectSignatureIsTheFourByteModeInfo) {
  const SingleSignatureData placeholder(v1beta1::SIGN_MODE_DIRECT, {});
  const auto got = SignatureDataToModeInfoAndSig(&placeholder);
  ASSERT_TRUE(got.has_value());
  ASSERT_TRUE(got->mode_info.has_value());
  EXPECT_TRUE(got->signature.empty());
  // 0a 02 opens field 1, `single`, with two bytes of contents; 08 01 is its field 1 as a varint,
  // mode 1 for direct.
  EXPECT_EQ(Str(*codec::types::Marshal(*got->mode_info)), std::string("\x0a\x02\x08\x01", 4));
}

TEST(ModeInfoAndSig, AbsentDataGivesNothing) {
  const auto got = SignatureDataToModeInfoAndSig(nullptr);
  ASSERT_TRUE(got.has_value());
  // Absent data must leave the optional unset; a present but empty mode info would be a different
  // answer.
  EXPECT_FALSE(got->mode_info.has_value());
  EXPECT_TRUE(got->signature.empty());
}

TEST(ModeInfoAndSig, AMultiSignatureEncodesAsTheFieldTablesSay) {
  const auto got = SignatureDataToModeInfoAndSig(TwoOfThree().get());
  ASSERT_TRUE(got.has_value());
  // MultiSignature: field 1 once per nested signature.
  EXPECT_EQ(Str(got->signature), Field('\x0a', "s1") + Field('\x0a', "s2"));
  // Bits 0 and 2 of 3: one byte 1010 0000, three bits used in it.
  const std::string bits = std::string("\x08\x03", 2) + Field('\x12', "\xa0");
  // The bit array is field 1 of `multi` and the nested mode infos repeat field 2. Legacy amino
  // JSON is mode 127, 7f, the largest value that fits a one-byte varint.
  const std::string multi = Field('\x0a', bits) + Field('\x12', std::string("\x0a\x02\x08\x01", 4)) +
                            Field('\x12', std::string("\x0a\x02\x08\x7f", 4));
  // The outer tag 12 is field 2 of ModeInfo, `multi`. Its length is 19: 7 bytes for the bit array
  // field and 6 for each of the two mode infos.
  EXPECT_EQ(Str(*codec::types::Marshal(*got->mode_info)), Field('\x12', multi));
}

TEST(ModeInfoAndSig, AMultiSignatureConvertsBack) {
  const auto original = TwoOfThree();
  const auto there = SignatureDataToModeInfoAndSig(original.get());
  ASSERT_TRUE(there.has_value());
  const auto back = ModeInfoAndSigToSignatureData(*there->mode_info, there->signature);
  ASSERT_TRUE(back.has_value());
  const auto* multi = dynamic_cast<const MultiSignatureData*>(back->get());
  ASSERT_NE(multi, nullptr);
  EXPECT_TRUE(multi->BitArray.Equal(original->BitArray));
  ASSERT_EQ(multi->Signatures.size(), 2u);
  EXPECT_EQ(AsSingle(multi->Signatures[0]).SignMode, v1beta1::SIGN_MODE_DIRECT);
  EXPECT_EQ(AsSingle(multi->Signatures[0]).Signature, B("s1"));
  EXPECT_EQ(AsSingle(multi->Signatures[1]).SignMode, v1beta1::SIGN_MODE_LEGACY_AMINO_JSON);
  EXPECT_EQ(AsSingle(multi->Signatures[1]).Signature, B("s2"));

  // Nested multi-signatures travel as nested MultiSignature encodings.
  const MultiSignatureData outer(Bits(2, {1}), {original});
  const auto nested = SignatureDataToModeInfoAndSig(&outer);
  ASSERT_TRUE(nested.has_value());
  // The inner encoding is 8 bytes, so the outer one is 0a 08 followed by those bytes unchanged.
  EXPECT_EQ(Str(nested->signature), Field('\x0a', Str(there->signature)));
  const auto nested_back = ModeInfoAndSigToSignatureData(*nested->mode_info, nested->signature);
  ASSERT_TRUE(nested_back.has_value());
  const auto& inner = dynamic_cast<const MultiSignatureData&>(
      *dynamic_cast<const MultiSignatureData&>(**nested_back).Signatures.at(0));
  EXPECT_EQ(AsSingle(inner.Signatures.at(1)).Signature, B("s2"));
}

TEST(ModeInfoAndSig, SingleBytesAreTakenAsTheyAre) {
  ModeInfo mode_info;
  // Proto3 enums are open, so the message stores 5 as it is, and the conversion must hand the
  // number on without judging it.
  mode_info.mutable_single()->set_mode(static_cast<v1beta1::SignMode>(5));
  const auto back = ModeInfoAndSigToSignatureData(mode_info, B("raw"));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(static_cast<int>(AsSingle(*back).SignMode), 5);
  EXPECT_EQ(AsSingle(*back).Signature, B("raw"));
}

TEST(ModeInfoAndSig, RefusesWhatDoesNotConvertBack) {
  // A well-formed base: three members, all bits set, three direct mode infos. The rows below pair
  // it with faulty bytes or alter a copy.
  ModeInfo three;
  auto* multi = three.mutable_multi();
  *multi->mutable_bitarray() = *Bits(3, {0, 1, 2}).ToProto();
  for (int i = 0; i < 3; ++i) multi->add_mode_infos()->mutable_single()->set_mode(v1beta1::SIGN_MODE_DIRECT);
  ModeInfo bad_bits = three;
  // Three bits need one byte, and 9 is more than the 8 bits a byte can hold.
  bad_bits.mutable_multi()->mutable_bitarray()->set_extra_bits_stored(9);
  ModeInfo nested_empty;
  // One nested entry with neither case set. Its row supplies one signature, so the count agrees
  // and the error has to come from converting the entry.
  nested_empty.mutable_multi()->add_mode_infos();

  struct Case {
    const char* why;
    ModeInfo mode_info;
    std::string sig;
    const char* text;
  };
  // The rows also pin the order of the checks. The row with 10 01, field 2 as a varint, holds one
  // signature for three mode infos, yet must report the unknown field and not the count. 08 01 is
  // field 1 as a varint, which the parser keeps as unknown. 0a 05 promises five bytes where two
  // follow. The bad bit array comes with three signatures so that the count check passes first.
  const Case cases[] = {
      {"neither single nor multi", ModeInfo(), "", "unexpected ModeInfo data type <nil>"},
      {"three mode infos, two signatures", three, Field('\x0a', "a") + Field('\x0a', "b"),
       "expected 3 multisig signatures, got 2"},
      {"a field other than the signatures", three, Field('\x0a', "a") + "\x10\x01",
       "rejecting unrecognized fields found in MultiSignature"},
      {"field 1 with the wrong wire type", three, std::string("\x08\x01", 2),
       "rejecting unrecognized fields found in MultiSignature"},
      {"bytes that are no protobuf", three, "\x0a\x05" "ab", "proto: cannot parse invalid wire-format data"},
      {"a nested mode info of neither case", nested_empty, Field('\x0a', "a"), "unexpected ModeInfo data type <nil>"},
      {"a bit array that declares more bits than it holds", bad_bits,
       Field('\x0a', "a") + Field('\x0a', "b") + Field('\x0a', "c"),
       "invalid compact bit array: 9 extra bits stored with 1 bytes"},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, since the assertions are shared by all rows.
    SCOPED_TRACE(c.why);
    const auto got = ModeInfoAndSigToSignatureData(c.mode_info, B(c.sig));
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().text(), c.text);
  }
}

TEST(MultiSignature, KeepsUnknownFieldsForThoseWhoAskTheRuntime) {
  MultiSignature sigs;
  ASSERT_TRUE(sigs.ParseFromString(Field('\x0a', "a") + "\x10\x01"));
  // The protobuf runtime accepts field 2 and keeps it, so parsing success alone does not show that
  // the bytes hold signatures only.
  EXPECT_EQ(sigs.SerializeAsString(), Field('\x0a', "a") + "\x10\x01") << "written back as it came";
  EXPECT_FALSE(DecodeMultiSignature(B(sigs.SerializeAsString())).has_value());
  // Empty input is a valid encoding of a message without signatures, not an error.
  EXPECT_EQ(DecodeMultiSignature({})->signatures_size(), 0);
}

TEST(SignatureDataProto, ConvertsBothWays) {
  const auto original = TwoOfThree();
  const auto proto = SignatureDataToProto(original.get());
  ASSERT_TRUE(proto.has_value());
  ASSERT_TRUE(proto->has_multi());
  EXPECT_EQ(proto->multi().bitarray().elems(), "\xa0");
  ASSERT_EQ(proto->multi().signatures_size(), 2);
  EXPECT_EQ(proto->multi().signatures(1).single().mode(), v1beta1::SIGN_MODE_LEGACY_AMINO_JSON);
  EXPECT_EQ(proto->multi().signatures(1).single().signature(), "s2");

  const auto back = SignatureDataFromProto(*proto);
  ASSERT_TRUE(back.has_value());
  const auto& multi = dynamic_cast<const MultiSignatureData&>(**back);
  EXPECT_TRUE(multi.BitArray.Equal(original->BitArray));
  EXPECT_EQ(AsSingle(multi.Signatures.at(0)).Signature, B("s1"));
}

TEST(SignatureDataProto, AbsentDataIsAnErrorNotAStop) {
  EXPECT_EQ(SignatureDataToProto(nullptr).error().text(), "unexpected case <nil>");
  // One set bit with a null entry. Here the hole is an error, whereas
  // SignatureDataToModeInfoAndSig writes it as an empty mode info.
  const MultiSignatureData with_hole(Bits(2, {0}), {nullptr});
  EXPECT_EQ(SignatureDataToProto(&with_hole).error().text(), "unexpected case <nil>");
  EXPECT_EQ(SignatureDataFromProto(DescriptorData()).error().text(), "unexpected case <nil>");
  DescriptorData nested;
  // The added descriptor has neither case set, so the failure must come up from the nested
  // conversion.
  nested.mutable_multi()->add_signatures();
  EXPECT_EQ(SignatureDataFromProto(nested).error().text(), "unexpected case <nil>");
}

}  // namespace
}  // namespace sdk::types::tx::signing
