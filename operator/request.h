// operator/request.h — the request record every command receives, and the answer it returns.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json.h"
#include "platform/result.h"

namespace vyrop {

// The JSON request; every key is optional and an absent key leaves its field empty or zero.
struct Input {
  std::string Dir;         // "dir"
  std::string Passphrase;  // "passphrase"
  std::string Action;      // "action"
  std::string PublicKey;   // "consensus_public_key", standard base64
  std::string Moniker;     // "moniker"
  std::string Recipient;   // "recipient", bech32 account address
  int64_t Amount = 0;      // "amount_uvyr"
  uint64_t Account = 0;    // "account_number"
  uint64_t Sequence = 0;   // "sequence"
  uint64_t Timeout = 0;    // "timeout_height"
  // The "passphrase" string held bytes that are not UTF-8 (or a lone surrogate escape), which the
  // reader turned into U+FFFD: Passphrase is then not what was sent.
  bool PassphraseInvalidUtf8 = false;
};

// A command's answer: a JSON object, printed with its keys sorted.
using Answer = platform::json::Value;

// The most standard input ever read.
inline constexpr size_t kRequestLimit = 24000;

// Reads the request from `text` (already cut at kRequestLimit): one JSON value, keys outside Input
// refused, nothing but white space after it.
platform::Result<Input> ReadRequest(std::string_view text);

}  // namespace vyrop
