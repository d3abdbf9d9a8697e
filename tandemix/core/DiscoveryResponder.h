// What a server answers to discovery datagrams: well-formed queries from its own subnets, one
// answer each, at most 20 answers in any second.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tandemix/core/Ipv4Subnets.h"

// At most kAnswersPerSecond answers in any one second, for every sender together. A
// token bucket of the same rate lets a full bucket and its refill through within one second;
// remembering the times of the last answers does not.
class AnswerLimiter {
 public:
  static constexpr size_t kAnswersPerSecond = 20;

  // Whether an answer may go now (milliseconds of a clock that wraps at 2^32); counts it when so.
  bool Take(uint32_t nowMs);
  // The answer last taken went out only now: its second counts from here, so that a sender
  // held up between the two cannot squeeze a 21st answer into one second.
  void Sent(uint32_t nowMs);

 private:
  std::array<uint32_t, kAnswersPerSecond> times_{};  // a ring, oldest at next_ once full
  size_t next_ = 0;
  size_t used_ = 0;
};

class DiscoveryResponder {
 public:
  // What the answers say about this server.
  struct Facts {
    uint16_t port = 0;     // its TCP port
    uint16_t members = 0;  // rows of its client list
    std::string name;      // already fit to send (DiscoveryName)
  };

  // Queries are answered only from these subnets; none before they are set.
  void SetSubnets(std::vector<Ipv4Subnet> subnets) { subnets_ = std::move(subnets); }

  // The answer to send back to the datagram's sender, or nothing: for a malformed or foreign
  // datagram, a sender outside the subnets (or at address or port 0) and once the limiter is
  // spent. Only answerable queries count against the limit.
  std::optional<std::string> Respond(const uint8_t* datagram, size_t size, uint32_t source,
                                     uint16_t sourcePort, uint32_t nowMs, const Facts& facts);
  // The answer just given has been sent, at this time of the same clock.
  void Sent(uint32_t nowMs) { limiter_.Sent(nowMs); }

 private:
  std::vector<Ipv4Subnet> subnets_;
  AnswerLimiter limiter_;
};
