// Connecting to a server by name or address: each address gets a time slice of its own, and the
// one that answered last is tried first next time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "rpc/runtime/HostLookup.h"
#include "rpc/runtime/Socket.h"

namespace rpc {

struct ConnectLimits {
  // How long the name service's answer is awaited; a lookup still running then is left behind
  // (HostLookup.h) and nothing is found.
  int lookupMilliseconds = 2000;
  // How long each address may take to answer; a refusal or silence goes on to the next.
  int addressMilliseconds = 1000;
  // Addresses tried from one lookup: a name service may answer with any number of them.
  size_t maxAddresses = 4;
};

bool SameAddress(const HostAddress& a, const HostAddress& b);

class HostConnector {
 public:
  HostConnector(std::string host, uint16_t port) : host_(std::move(host)), port_(port) {}

  const std::string& Host() const { return host_; }
  uint16_t Port() const { return port_; }

  // The address that answered last, without asking the name service; when it does not
  // answer (or there is none yet), the host's addresses as looked up now, in the order the
  // system gives them, that one left out. An invalid socket when none answers.
  Socket Connect(const ConnectLimits& limits);
  // The address of the last successful connect.
  const std::optional<HostAddress>& LastAddress() const { return last_; }

 private:
  std::string host_;
  uint16_t port_;
  std::optional<HostAddress> last_;
};

}  // namespace rpc
