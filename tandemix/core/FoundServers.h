// What one search for servers has found: the answers to its query, once per address and
// port, listed by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FoundServer {
  std::string name;
  uint32_t address = 0;  // the answer's sender, host byte order
  uint16_t port = 0;     // the TCP port it answered with
  uint16_t members = 0;
};

class FoundServers {
 public:
  // More answers than this in one search come from no real network: the rest are dropped.
  static constexpr size_t kLimit = 64;

  explicit FoundServers(uint32_t nonce) : nonce_(nonce) {}

  // Takes a datagram that arrived from the address; true when it was a well-formed answer to
  // this search's query. A second answer for the same address and port replaces the first.
  bool Add(const uint8_t* datagram, size_t size, uint32_t source);

  // Sorted by name without regard to case, then by address and port.
  std::vector<FoundServer> ByName() const;

 private:
  uint32_t nonce_;
  std::vector<FoundServer> found_;
};
