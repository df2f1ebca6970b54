#include "sdk/codec/legacy/legacy.h"

#include <gtest/gtest.h>

#include "sdk/client/fallback_codec.h"
#include "sdk/codec/types/interface.h"
#include "sdk/types/tx/records/interfaces.h"

namespace sdk::codec::legacy {
namespace {

TEST(SharedLegacyCodec, StartUpRegisteredTheSdkInterfaces) {
  // Both interfaces are taken: registering either again stops.
  EXPECT_THROW(Cdc().RegisterInterface<types::Msg>(), platform::ProgramStop);
  EXPECT_THROW(Cdc().RegisterInterface<sdk::types::tx::records::HasMsgs>(), platform::ProgramStop);
}

TEST(FallbackCodec, HasAnEmptyRegistry) {
  EXPECT_TRUE(client::FallbackCodec().InterfaceRegistry().ListAllInterfaces().empty());
}

}  // namespace
}  // namespace sdk::codec::legacy
