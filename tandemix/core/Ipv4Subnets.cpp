// Subnets and broadcast addresses of this computer's interfaces.
#include "tandemix/core/Ipv4Subnets.h"

#include <algorithm>

namespace {

// Two or more host bits: the subnet has a network and a broadcast address of its own.
bool HasBroadcast(uint32_t mask) { return (~mask) >= 3; }

}  // namespace

std::vector<Ipv4Subnet> LocalSubnets(const std::vector<Ipv4Interface>& interfaces) {
  std::vector<Ipv4Subnet> subnets;
  for (const Ipv4Interface& i : interfaces) {
    if (!i.up || i.address == 0 || i.mask == 0) continue;
    subnets.push_back({i.address & i.mask, i.mask});
  }
  return subnets;
}

bool IsAnswerableSource(uint32_t source, const std::vector<Ipv4Subnet>& subnets) {
  if (source == 0 || source >= 0xE0000000u) return false;  // 224.0.0.0 and above
  for (const Ipv4Subnet& s : subnets) {
    if ((source & s.mask) != s.network) continue;
    const uint32_t host = source & ~s.mask;
    // For a /31 or /32 mask there is no network or broadcast address, so every host answers; under
    // /24, .0 and .255 are skipped.
    if (HasBroadcast(s.mask) && (host == 0 || host == ~s.mask)) continue;
    return true;
  }
  return false;
}

std::vector<uint32_t> BroadcastTargets(const std::vector<Ipv4Interface>& interfaces) {
  std::vector<uint32_t> targets;
  for (const Ipv4Interface& i : interfaces) {
    if (!i.up || i.loopback || i.address == 0 || i.mask == 0 || !HasBroadcast(i.mask)) continue;
    const uint32_t broadcast = i.address | ~i.mask;
    if (std::find(targets.begin(), targets.end(), broadcast) == targets.end()) {
      targets.push_back(broadcast);
    }
  }
  return targets;
}

std::string DottedQuad(uint32_t address) {
  // The top byte needs no mask: shifting a 32-bit value right by 24 leaves 8 bits.
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}
