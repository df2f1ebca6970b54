/*
 * Runs a duplex sponge over one Keccak state: labels, data and keys go in, and output depends on
 * what went before. Public operations frame themselves through BeginOp, then move bytes with
 * Absorb, Overwrite or Squeeze. Those share pos_, the next byte of the block, and call RunF once
 * it reaches kRate.
 */
#include "platform/strobe.h"

#include <bit>
#include <cstring>

#include "platform/error.h"

namespace platform::strobe {
namespace {

static_assert(std::endian::native == std::endian::little, "the state is read as little-endian lanes");

constexpr uint8_t kRate = 166;  // 200 bytes less the 2*128/8 capacity, less 2 bytes of framing
constexpr uint8_t kFlagI = 1;
constexpr uint8_t kFlagA = 2;
constexpr uint8_t kFlagC = 4;
constexpr uint8_t kFlagT = 8;
constexpr uint8_t kFlagM = 16;
constexpr uint8_t kFlagK = 32;

}  // namespace

Strobe128::Strobe128(ByteView protocol_label) {
  const uint8_t head[6] = {1, kRate + 2, 1, 0, 1, 96};
  std::memcpy(bytes(), head, sizeof head);
  std::memcpy(bytes() + 6, "STROBEv1.0.2", 12);
  keccak::Permute(state_);
  MetaAd(protocol_label, false);
}

Strobe128::~Strobe128() { Wipe(std::span<uint8_t>(bytes(), sizeof state_)); }

void Strobe128::MetaAd(ByteView data, bool more) {
  BeginOp(kFlagM | kFlagA, more);
  Absorb(data);
}

void Strobe128::Ad(ByteView data, bool more) {
  BeginOp(kFlagA, more);
  Absorb(data);
}

void Strobe128::Prf(std::span<uint8_t> out, bool more) {
  BeginOp(kFlagI | kFlagA | kFlagC, more);
  Squeeze(out);
}

void Strobe128::Key(ByteView data, bool more) {
  BeginOp(kFlagA | kFlagC, more);
  Overwrite(data);
}

void Strobe128::BeginOp(uint8_t flags, bool more) {
  if (more) {
    if (cur_flags_ != flags) fatal("strobe: continued operation has different flags");
    return;
  }
  if ((flags & kFlagT) != 0) fatal("strobe: transport operations are not supported");
  const uint8_t old_begin = pos_begin_;
  // One-based, so 0 means no operation began in this block. It must be set before the frame is
  // absorbed, which may itself fill the block: from pos_ 165 this is 166, and RunF mixes that in
  // right after old_begin.
  pos_begin_ = static_cast<uint8_t>(pos_ + 1);
  cur_flags_ = flags;
  const uint8_t frame[2] = {old_begin, flags};
  Absorb(frame);
  // Cipher and key operations start on a fresh block.
  if ((flags & (kFlagC | kFlagK)) != 0 && pos_ != 0) RunF();
}

void Strobe128::Absorb(ByteView data) {
  for (const uint8_t b : data) {
    bytes()[pos_] ^= b;
    if (++pos_ == kRate) RunF();
  }
}

void Strobe128::Overwrite(ByteView data) {
  for (const uint8_t b : data) {
    bytes()[pos_] = b;
    if (++pos_ == kRate) RunF();
  }
}

void Strobe128::Squeeze(std::span<uint8_t> out) {
  for (uint8_t& b : out) {
    b = bytes()[pos_];
    // Clears the byte just handed out, so the state no longer holds it.
    bytes()[pos_] = 0;
    if (++pos_ == kRate) RunF();
  }
}

void Strobe128::RunF() {
  // pos_ is at most 166 here, so padding ends at byte 167; in a full block the last two XORs
  // combine there as 0x84.
  bytes()[pos_] ^= pos_begin_;
  bytes()[pos_ + 1] ^= 0x04;
  bytes()[kRate + 1] ^= 0x80;
  keccak::Permute(state_);
  pos_ = 0;
  pos_begin_ = 0;
}

}  // namespace platform::strobe
