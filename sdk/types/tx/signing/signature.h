// sdk/types/tx/signing/signature.h — signature records: what a signer hands to the transaction builder.
//
// A signature is either single (one sign mode, one signature) or multi (a compact bit array marking the
// members of a multisig key that signed, and their signatures in bit order, each single or multi).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "sdk/crypto/types/bitarray/compact_bit_array.h"
#include "sdk/crypto/types/types.h"
#include "sdk/x/tx/signing/signmode/sign_mode.h"
#include "sdk/x/tx/signing/signmode/signer_data.h"

namespace sdk::types::tx::signing {

using x::tx::signing::signmode::SignerData;
using x::tx::signing::signmode::SignMode;

// Exactly two implementations: SingleSignatureData and MultiSignatureData.
class SignatureData {
 public:
  virtual ~SignatureData() = default;
  // The `%T` of error texts.
  virtual std::string TypeName() const = 0;
};

using SignatureDataPtr = std::shared_ptr<const SignatureData>;

struct SingleSignatureData final : SignatureData {
  SingleSignatureData() = default;
  SingleSignatureData(x::tx::signing::signmode::SignMode mode, platform::Bytes signature)
      : SignMode(mode), Signature(std::move(signature)) {}
  std::string TypeName() const override { return "SingleSignatureData"; }

  x::tx::signing::signmode::SignMode SignMode{};
  platform::Bytes Signature;  // empty for a placeholder
};

struct MultiSignatureData final : SignatureData {
  MultiSignatureData() = default;
  MultiSignatureData(crypto::types::bitarray::CompactBitArray bits, std::vector<SignatureDataPtr> signatures)
      : BitArray(std::move(bits)), Signatures(std::move(signatures)) {}
  std::string TypeName() const override { return "MultiSignatureData"; }

  crypto::types::bitarray::CompactBitArray BitArray;
  std::vector<SignatureDataPtr> Signatures;  // one per set bit, in bit order
};

struct SignatureV2 {
  std::shared_ptr<crypto::types::PubKey> PubKey;  // may be absent
  SignatureDataPtr Data;                          // may be absent
  uint64_t Sequence = 0;
};

}  // namespace sdk::types::tx::signing
