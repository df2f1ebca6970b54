#include "consensus/p2p/netaddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/error.h"

namespace consensus::p2p {
namespace {

struct Tables {
  std::unique_ptr<const RE2> pattern;
  std::vector<AddressRange> ranges;
};

Tables& State() {
  static Tables tables;
  return tables;
}

// Both address families in one 16-byte form: an IPv4 address as its IPv4-mapped IPv6 address.
platform::Bytes ParseIP(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return {};  // inet_pton would stop there
  const std::string terminated(text);
  uint8_t buffer[16] = {};
  if (inet_pton(AF_INET, terminated.c_str(), buffer) == 1) {
    platform::Bytes mapped(16, 0);
    mapped[10] = 0xff;
    mapped[11] = 0xff;
    std::copy(buffer, buffer + 4, mapped.begin() + 12);
    return mapped;
  }
  if (inet_pton(AF_INET6, terminated.c_str(), buffer) == 1) return platform::Bytes(buffer, buffer + 16);
  return {};
}

platform::Bytes CIDRMask(int ones, int bits) {
  if (bits != 32 && bits != 128) return {};
  if (ones < 0 || ones > bits) return {};
  platform::Bytes mask(static_cast<size_t>(bits / 8), 0);
  for (int i = 0; i < ones; ++i) mask[static_cast<size_t>(i / 8)] |= static_cast<uint8_t>(0x80u >> (i % 8));
  return mask;
}

}  // namespace

AddressRange IPNet(std::string_view ip, int ones, int bits) { return {ParseIP(ip), CIDRMask(ones, bits)}; }

void InitNetAddress() {
  RE2::Options options;
  options.set_log_errors(false);  // a failure is reported once, by the stop below
  auto pattern = std::make_unique<const RE2>(R"(\*?(\w+)\.(.*))", options);
  if (!pattern->ok()) platform::fatal("invalid peer address pattern: " + pattern->error());
  Tables& tables = State();
  tables.pattern = std::move(pattern);
  tables.ranges = {
      IPNet("10.0.0.0", 8, 32),          // private networks (RFC 1918)
      IPNet("192.168.0.0", 16, 32),
      IPNet("172.16.0.0", 12, 32),
      IPNet("2001:DB8::", 32, 128),      // documentation (RFC 3849)
      IPNet("169.254.0.0", 16, 32),      // IPv4 link-local (RFC 3927)
      IPNet("2002::", 16, 128),          // 6to4 (RFC 3964)
      IPNet("FC00::", 7, 128),           // unique local (RFC 4193)
      IPNet("2001::", 32, 128),          // Teredo (RFC 4380)
      IPNet("2001:10::", 28, 128),       // ORCHID (RFC 4843)
      IPNet("FE80::", 64, 128),          // IPv6 link-local (RFC 4862)
      IPNet("64:FF9B::", 96, 128),       // IPv4-embedded (RFC 6052)
      IPNet("::FFFF:0:0:0", 96, 128),    // IPv4-translated (RFC 6145)
      IPNet("0.0.0.0", 8, 32),           // the zero network
      IPNet("fd87:d87e:eb43::", 48, 128),  // the onion-routing overlay
  };
}

const RE2& PeerAddressPattern() {
  const auto& pattern = State().pattern;
  if (!pattern) platform::fatal("peer address pattern used before start-up");
  return *pattern;
}

const std::vector<AddressRange>& SpecialAddressRanges() { return State().ranges; }

}  // namespace consensus::p2p
