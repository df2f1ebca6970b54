#include "operator/commands.h"

#include <memory>
#include <string>
#include <string_view>

#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/libs/json/json.h"
#include "consensus/privval/file.h"
#include "operator/vault.h"
#include "platform/base64.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/random.h"
#include "sdk/crypto/keys/hybrid/hybrid.h"
#include "sdk/types/address.h"
#include "security/hybrid/keys.h"
#include "security/hybrid/signature.h"

namespace vyrop {
namespace {

using platform::Error;
using platform::Result;

constexpr std::string_view kConsensusKeyFile = "consensus-key.new.json";
constexpr mode_t kPrivateDirMode = 0700;

// The answer's keys that come from the operator key: chain, both address texts, public key, scheme.
Result<Answer> Public(const security::hybrid::PrivateKey& operator_key) {
  auto public_key = operator_key.public_key.Bytes();
  if (!public_key) return public_key.error();
  const sdk::crypto::keys::hybrid::PubKey account_key(*public_key);
  const platform::Bytes address = account_key.Address().Bytes();
  Answer answer = Answer::Object();
  answer.Add("chain_id", Answer::String(std::string(kChainId)));
  answer.Add("account", Answer::String(sdk::types::AccAddress(address).String()));
  answer.Add("operator", Answer::String(sdk::types::ValAddress(address).String()));
  answer.Add("account_public_key", Answer::String(platform::base64::Encode(*public_key)));
  answer.Add("scheme", Answer::String(std::string(security::hybrid::kSchemeName)));
  return answer;
}

}  // namespace

Result<Answer> initialize(const Input& input) {
  // A new private directory; it must not exist yet.
  if (input.Dir.empty()) return Error("new private directory required");
  VYROP_TRY(platform::MakeDir(input.Dir, kPrivateDirMode));
  // Every file goes into the directory just made, held open: the path is not resolved again, so a
  // symbolic link in it or a swap of its last element cannot send the keys elsewhere.
  auto dir = platform::Directory::Open(input.Dir, platform::FinalLink::kRefuse);
  if (!dir) return dir.error();
  VYROP_TRY(dir->RequireOwnedBySelf());

  // The operator key and its private envelope.
  auto operator_pair = security::hybrid::GenerateKey(platform::SecureRandom());
  if (!operator_pair) return operator_pair.error();
  auto envelope = operator_pair->private_key.MarshalPrivate();
  if (!envelope) return envelope.error();
  const platform::WipeOnExit wipe_envelope(*envelope);

  // The vault. The passphrase is first checked here, so a refused one leaves the empty directory.
  VYROP_TRY(CheckNewPassphrase(input.Passphrase, input.PassphraseInvalidUtf8));
  auto vault = encrypt(*envelope, input.Passphrase);
  if (!vault) return vault.error();
  VYROP_TRY(exclusive(*dir, kVaultFile, *vault));

  // The consensus key and its key file.
  auto consensus_key = consensus::crypto::hybrid::GenerateKey();
  if (!consensus_key) return consensus_key.error();
  const std::string key_path = platform::JoinPath({input.Dir, kConsensusKeyFile});
  const consensus::privval::FilePV pv = consensus::privval::NewFilePV(
      std::make_shared<consensus::crypto::hybrid::PrivKey>(std::move(*consensus_key)), key_path, "");
  auto key_file = consensus::libs::json::MarshalIndent(pv.Key, "", "  ");
  if (!key_file) return key_file.error();
  const platform::WipeOnExit wipe_key_file(*key_file);
  VYROP_TRY(exclusive(*dir, kConsensusKeyFile, platform::AsBytes(*key_file)));
  // The files are flushed on their own, but their names live in the directory and the directory's
  // name in its parent: a power cut after the answer must lose neither.
  VYROP_TRY(dir->Sync(/*unsupported_ok=*/false));
  auto parent = dir->Parent(platform::JoinPath({input.Dir, ".."}));
  if (!parent) return parent.error();
  VYROP_TRY(parent->Sync(/*unsupported_ok=*/false, dir->fd()));

  // The answer.
  auto answer = Public(operator_pair->private_key);
  if (!answer) return answer.error();
  answer->Add("consensus_public_key", Answer::String(platform::base64::Encode(pv.Key.PubKey->Bytes())));
  answer->Add("consensus_address", Answer::String(pv.Key.Address.String()));
  return answer;
}

}  // namespace vyrop
