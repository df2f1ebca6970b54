// consensus/p2p/netaddress.h — what the peer-address code fixes at start-up: the address pattern and the
// table of special-purpose address ranges.
#pragma once
#include <string_view>
#include <vector>

#include <re2/re2.h>

#include "platform/bytes.h"

namespace consensus::p2p {

// A network: an address and a mask of leading one bits.
struct AddressRange {
  platform::Bytes IP;    // 16 bytes, an IPv4 address in its IPv4-mapped IPv6 form; empty if unparsable
  platform::Bytes Mask;  // 4 or 16 bytes; empty when the prefix length or the total is out of range
};

// The address `ip` with a mask of `ones` leading one bits over `bits` bits. Only totals of 32 and 128
// give a mask, and only for 0 <= ones <= bits.
AddressRange IPNet(std::string_view ip, int ones, int bits);

// Compiles the peer-address pattern and builds the range table; a pattern that does not compile stops
// the program. Run once at start-up.
void InitNetAddress();

// "\*?(\w+)\.(.*)": an optional star, a word, a dot and the rest.
const RE2& PeerAddressPattern();

// The private, documentation, link-local, transition, unique-local, zero and onion-overlay ranges.
const std::vector<AddressRange>& SpecialAddressRanges();

}  // namespace consensus::p2p
