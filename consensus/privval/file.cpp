/*
 * Builds a validator's records from its private key and saves the key record as JSON.
 */
#include "consensus/privval/file.h"

#include "consensus/libs/tempfile/tempfile.h"

namespace consensus::privval {

platform::Result<void> FilePVKey::Save() const {
  if (filePath.empty()) platform::fatal("cannot save PrivValidator key: filePath not set");
  auto json = libs::json::MarshalIndent(*this, "", "  ");
  if (!json) return json.error();
  auto written = libs::tempfile::WriteFileAtomic(filePath, platform::AsBytes(*json), 0600);
  // The text contains the private key, so it is wiped whether or not the write succeeded.
  platform::Wipe(*json);
  return written;
}

FilePV NewFilePV(std::shared_ptr<const crypto::PrivKey> priv_key, std::string key_file_path,
                 std::string state_file_path) {
  FilePV pv;
  // The public key must be taken before `priv_key` is moved from, which leaves it null.
  pv.Key.PubKey = priv_key->PubKey();
  pv.Key.Address = pv.Key.PubKey->Address();
  pv.Key.PrivKey = std::move(priv_key);
  pv.Key.filePath = std::move(key_file_path);
  pv.LastSignState.filePath = std::move(state_file_path);
  return pv;
}

}  // namespace consensus::privval
