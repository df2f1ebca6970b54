// platform/merlin.h — Merlin transcripts (v1.0) over STROBE-128: labelled messages in, labelled
// challenges out, and a witness generator that mixes secrets and fresh randomness into the transcript.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/bytes.h"
#include "platform/random.h"
#include "platform/result.h"
#include "platform/strobe.h"

namespace platform::merlin {

class TranscriptRngBuilder;

class Transcript {
 public:
  // A transcript whose domain separator is `label`.
  explicit Transcript(std::string_view label);

  // Messages and outputs are limited to 2^32 - 1 bytes; a longer one stops the program.
  void AppendMessage(std::string_view label, ByteView message);
  // Fills `out` with challenge bytes bound to everything appended so far.
  void ChallengeBytes(std::string_view label, std::span<uint8_t> out);

  // A generator of secret witnesses seeded from this transcript's current state; the transcript itself
  // is not changed.
  TranscriptRngBuilder BuildRng() const;

 private:
  strobe::Strobe128 strobe_;
};

// Output of a finalised builder: a stream of witness bytes.
class TranscriptRng {
 public:
  void FillBytes(std::span<uint8_t> out);

 private:
  friend class TranscriptRngBuilder;
  explicit TranscriptRng(strobe::Strobe128 strobe) : strobe_(std::move(strobe)) {}
  strobe::Strobe128 strobe_;
};

class TranscriptRngBuilder {
 public:
  // Mixes a secret (such as a signing nonce seed) into the generator.
  TranscriptRngBuilder& RekeyWithWitnessBytes(std::string_view label, ByteView witness);
  // Mixes 32 bytes of `random` in and returns the generator, leaving this builder spent; fails only when
  // the source fails.
  Result<TranscriptRng> Finalize(RandomSource& random);

 private:
  friend class Transcript;
  explicit TranscriptRngBuilder(strobe::Strobe128 strobe) : strobe_(std::move(strobe)) {}
  strobe::Strobe128 strobe_;
};

}  // namespace platform::merlin
