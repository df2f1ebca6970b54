// consensus/privval/file.h — the file-based private validator: its key record and last-signed state.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "consensus/crypto/crypto.h"
#include "consensus/libs/bytes/hex_bytes.h"
#include "consensus/libs/json/json.h"
#include "platform/bytes.h"
#include "platform/result.h"

namespace consensus::privval {

// The key file's record. Its amino-style JSON form is the key file: address, public key, private key.
struct FilePVKey {
  crypto::Address Address;
  std::shared_ptr<const crypto::PubKey> PubKey;
  std::shared_ptr<const crypto::PrivKey> PrivKey;
  std::string filePath;  // not written

  static auto JsonFields() {
    return std::tuple{libs::json::Field("address", &FilePVKey::Address),
                      libs::json::Field("pub_key", &FilePVKey::PubKey),
                      libs::json::Field("priv_key", &FilePVKey::PrivKey),
                      libs::json::Hidden("filePath", &FilePVKey::filePath)};
  }

  // Renders the record with two-blank indentation and replaces the file at filePath atomically with
  // permission bits 0600. An empty filePath is a programming error that stops the program.
  platform::Result<void> Save() const;
};

// What was signed last, so that a validator never signs two different messages at one step.
struct FilePVLastSignState {
  int64_t Height = 0;
  int32_t Round = 0;
  int8_t Step = 0;  // 0: before any proposal or vote
  platform::Bytes Signature;
  libs::bytes::HexBytes SignBytes;
  std::string filePath;  // not written

  static auto JsonFields() {
    return std::tuple{libs::json::Field("height", &FilePVLastSignState::Height),
                      libs::json::Field("round", &FilePVLastSignState::Round),
                      libs::json::Field("step", &FilePVLastSignState::Step),
                      libs::json::Field("signature", &FilePVLastSignState::Signature, libs::json::kOmitEmpty),
                      libs::json::Field("signbytes", &FilePVLastSignState::SignBytes, libs::json::kOmitEmpty),
                      libs::json::Hidden("filePath", &FilePVLastSignState::filePath)};
  }
};

struct FilePV {
  FilePVKey Key;
  FilePVLastSignState LastSignState;
};

// The record of `priv_key` with the address and public key derived from it, to be kept at
// `key_file_path`, and a zero last-signed state to be kept at `state_file_path`.
FilePV NewFilePV(std::shared_ptr<const crypto::PrivKey> priv_key, std::string key_file_path,
                 std::string state_file_path);

}  // namespace consensus::privval
