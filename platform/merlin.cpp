/*
 * Turns labelled messages, challenges and witness secrets into STROBE operations on one running
 * state, so each output depends on all earlier input and on call order. BuildRng forks a copy of
 * that state; rekeying and Finalize then alter the copy alone.
 */
#include "platform/merlin.h"

#include <array>
#include <limits>

#include "platform/error.h"

namespace platform::merlin {
namespace {

std::array<uint8_t, 4> LengthU32(size_t size) {
  if (size > std::numeric_limits<uint32_t>::max()) fatal("merlin: input longer than 2^32 - 1 bytes");
  const auto n = static_cast<uint32_t>(size);
  // Least significant byte first: 300 becomes 2C 01 00 00.
  return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
          static_cast<uint8_t>(n >> 24)};
}

}  // namespace

Transcript::Transcript(std::string_view label) : strobe_(AsBytes("Merlin v1.0")) {
  AppendMessage("dom-sep", AsBytes(label));
}

void Transcript::AppendMessage(std::string_view label, ByteView message) {
  const auto size = LengthU32(message.size());
  strobe_.MetaAd(AsBytes(label), false);
  // The true flag continues the label's operation, so label and length are absorbed as one piece
  // of metadata.
  strobe_.MetaAd(size, true);
  strobe_.Ad(message, false);
}

void Transcript::ChallengeBytes(std::string_view label, std::span<uint8_t> out) {
  // The output length is absorbed first, so a 32-byte challenge is not a prefix of a 64-byte one.
  const auto size = LengthU32(out.size());
  strobe_.MetaAd(AsBytes(label), false);
  strobe_.MetaAd(size, true);
  strobe_.Prf(out, false);
}

TranscriptRngBuilder Transcript::BuildRng() const { return TranscriptRngBuilder(strobe_); }

TranscriptRngBuilder& TranscriptRngBuilder::RekeyWithWitnessBytes(std::string_view label, ByteView witness) {
  const auto size = LengthU32(witness.size());
  strobe_.MetaAd(AsBytes(label), false);
  strobe_.MetaAd(size, true);
  strobe_.Key(witness, false);
  return *this;
}

Result<TranscriptRng> TranscriptRngBuilder::Finalize(RandomSource& random) {
  std::array<uint8_t, 32> seed{};
  VYROP_TRY(random.Fill(seed));
  strobe_.MetaAd(AsBytes("rng"), false);
  strobe_.Key(seed, false);
  Wipe(seed);
  return TranscriptRng(std::move(strobe_));
}

void TranscriptRng::FillBytes(std::span<uint8_t> out) {
  const auto size = LengthU32(out.size());
  strobe_.MetaAd(size, false);
  strobe_.Prf(out, false);
}

}  // namespace platform::merlin
