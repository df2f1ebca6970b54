// consensus/types/params.h — the consensus parameters of the application interface.
#pragma once
#include <cstdint>
#include <tuple>

#include "consensus/libs/json/json.h"
#include "tendermint/types/params.pb.h"

namespace consensus::types {

struct ABCIParams {
  // The first height at which vote extensions are in force; 0 means never.
  int64_t vote_extensions_enable_height = 0;

  // Whether vote extensions are in force at `height`; a height below 1 stops the program.
  bool VoteExtensionsEnabled(int64_t height) const;

  tendermint::types::ABCIParams ToProto() const;
  static ABCIParams FromProto(const tendermint::types::ABCIParams& message);

  static auto JsonFields() {
    return std::tuple{libs::json::Field("vote_extensions_enable_height", &ABCIParams::vote_extensions_enable_height)};
  }
};

}  // namespace consensus::types
