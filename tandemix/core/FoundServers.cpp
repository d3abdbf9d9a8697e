// Collecting and ordering the answers of one search.
#include "tandemix/core/FoundServers.h"

#include <algorithm>
#include <tuple>

#include "tandemix/core/DiscoveryMessage.h"

namespace {

// Upper-cases ASCII letters only; every other byte, including those of multi-byte characters,
// stays as it is, so "alpha" and "ALPHA" sort together.
std::string Folded(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

}  // namespace

bool FoundServers::Add(const uint8_t* datagram, size_t size, uint32_t source) {
  const auto answer = DecodeDiscoveryAnswer(datagram, size);
  // A different nonce means an answer to another or an earlier query, which is refused.
  if (!answer || answer->nonce != nonce_) return false;
  FoundServer server{answer->name, source, answer->port, answer->members};
  for (FoundServer& known : found_) {
    if (known.address == source && known.port == answer->port) {
      known = server;
      return true;
    }
  }
  // Once 64 servers are held, new address and port pairs are dropped, yet still reported as
  // answers; known ones are still replaced above.
  if (found_.size() < kLimit) found_.push_back(server);
  return true;
}

std::vector<FoundServer> FoundServers::ByName() const {
  std::vector<FoundServer> sorted = found_;
  // Equal folded names fall back to address, then port.
  std::stable_sort(sorted.begin(), sorted.end(), [](const FoundServer& a, const FoundServer& b) {
    return std::make_tuple(Folded(a.name), a.address, a.port) <
           std::make_tuple(Folded(b.name), b.address, b.port);
  });
  return sorted;
}
