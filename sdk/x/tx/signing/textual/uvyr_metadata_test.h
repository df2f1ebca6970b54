// sdk/x/tx/signing/textual/uvyr_metadata_test.h — the chain's coin as a coin-metadata query, for tests:
// uvyr at exponent 0, vyr at 6, answered whichever of the two is asked for.
#pragma once
#include <optional>
#include <string_view>

#include "sdk/x/tx/signing/textual/coins.h"

namespace sdk::x::tx::signing::textual {

inline CoinMetadataQueryFn UvyrMetadataQuery() {
  return [](const CallContext&, std::string_view denom) -> platform::Result<std::optional<Metadata>> {
    if (denom != "uvyr" && denom != "vyr") return std::optional<Metadata>();
    Metadata metadata;
    metadata.set_base("uvyr");
    metadata.set_display("vyr");
    auto* base = metadata.add_denom_units();
    base->set_denom("uvyr");
    base->set_exponent(0);
    auto* display = metadata.add_denom_units();
    display->set_denom("vyr");
    display->set_exponent(6);
    return std::optional(metadata);
  };
}

}  // namespace sdk::x::tx::signing::textual
