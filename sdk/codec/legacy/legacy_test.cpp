#include "sdk/codec/legacy/legacy.h"

#include <gtest/gtest.h>

#include "consensus/types/evidence.h"
#include "sdk/client/fallback_codec.h"
#include "sdk/codec/types/interface.h"
#include "sdk/types/tx/records/interfaces.h"

namespace sdk::codec::legacy {
namespace {

TEST(SharedLegacyCodec, StartUpRegisteredTheSdkInterfaces) {
  // Both interfaces are taken: registering either again stops.
  EXPECT_THROW(Cdc().RegisterInterface<types::Msg>(), platform::ProgramStop);
  EXPECT_THROW(Cdc().RegisterInterface<sdk::types::tx::records::HasMsgs>(), platform::ProgramStop);
  // And the consensus evidence: the interface and the duplicate-vote kind are taken too.
  EXPECT_THROW(Cdc().RegisterInterface<consensus::types::Evidence>(), platform::ProgramStop);
  EXPECT_THROW(Cdc().RegisterConcrete<consensus::types::DuplicateVoteEvidence>("x"), platform::ProgramStop);
}

TEST(FallbackCodec, HasAnEmptyRegistry) {
  EXPECT_TRUE(client::FallbackCodec().InterfaceRegistry().ListAllInterfaces().empty());
}

}  // namespace
}  // namespace sdk::codec::legacy
