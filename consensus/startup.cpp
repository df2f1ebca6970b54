/*
 * Runs the consensus layer's one-time setup as a fixed sequence of calls, with the public entry
 * point doing no more than guarding that sequence so that it runs once per process.
 */
#include "consensus/startup.h"

#include "consensus/config/defaults.h"
#include "consensus/config/toml.h"
#include "consensus/crypto/ed25519/ed25519.h"
#include "consensus/crypto/encoding/encoding.h"
#include "consensus/crypto/hybrid/hybrid.h"
#include "consensus/crypto/secp256k1/secp256k1.h"
#include "consensus/crypto/sr25519/sr25519.h"
#include "consensus/libs/bits/bit_array.h"
#include "consensus/libs/flowrate/flowrate.h"
#include "consensus/libs/pubsub/query/query.h"
#include "consensus/libs/rand/rand.h"
#include "consensus/p2p/netaddress.h"
#include "consensus/rpc/patterns.h"
#include "consensus/types/errors.h"
#include "consensus/types/event_data.h"
#include "consensus/types/events.h"
#include "consensus/types/evidence.h"
#include "consensus/types/key_types.h"
#include "consensus/types/signed_msg_type.h"

namespace consensus {
namespace {

void RegisterAll() {
  crypto::hybrid::RegisterJsonNames();
  crypto::ed25519::RegisterJsonNames();
  crypto::secp256k1::RegisterJsonNames();
  crypto::sr25519::RegisterJsonNames();
  crypto::encoding::RegisterJsonNames();
  libs::rand::SeedShared();
  config::InitDefaults();
  config::ParseConfigTemplate();
  p2p::InitNetAddress();
  rpc::CompilePatterns();
  libs::flowrate::InitClock();
  libs::pubsub::query::CompileNumberPattern();
  libs::bits::CompileBitArrayPattern();
  types::CompileEventQueries();
  types::FillConsensusKeyTypeNames();
  types::FillSignedMsgTypeShortNames();
  types::FormatFixedErrors();
  types::RegisterEventDataJsonNames();
  types::RegisterEvidenceJsonNames();
}

}  // namespace

void startup() {
  // The comma expression runs RegisterAll for its effects and yields true, so the work is tied to
  // initialising a function-local static. The language makes concurrent first callers wait until
  // that initialisation ends, so none returns while tables are half filled. Nothing inside
  // RegisterAll may call startup again, because re-entering the initialisation is undefined.
  static const bool done = (RegisterAll(), true);
  (void)done;
}

}  // namespace consensus
