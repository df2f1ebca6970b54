// platform/strobe.h — the small subset of STROBE-128 (v1.0.2, over Keccak-f[1600]) that Merlin
// transcripts use: meta and plain associated data, keying and PRF output, without transport operations.
#pragma once
#include <cstdint>
#include <span>

#include "platform/bytes.h"
#include "platform/keccak.h"

namespace platform::strobe {

class Strobe128 {
 public:
  // A fresh object for `protocol_label`, which is absorbed as meta associated data.
  explicit Strobe128(ByteView protocol_label);
  Strobe128(const Strobe128&) = default;
  Strobe128& operator=(const Strobe128&) = default;
  ~Strobe128();

  // Each operation either starts a new one (`more` false) or continues the one just started with the
  // same flags (`more` true); continuing a different operation stops the program.
  void MetaAd(ByteView data, bool more);
  void Ad(ByteView data, bool more);
  void Prf(std::span<uint8_t> out, bool more);
  void Key(ByteView data, bool more);

 private:
  void BeginOp(uint8_t flags, bool more);
  void Absorb(ByteView data);
  void Overwrite(ByteView data);
  void Squeeze(std::span<uint8_t> out);
  void RunF();
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(state_.data()); }

  keccak::State state_{};
  uint8_t pos_ = 0;
  uint8_t pos_begin_ = 0;
  uint8_t cur_flags_ = 0;
};

}  // namespace platform::strobe
