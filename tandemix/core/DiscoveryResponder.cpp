// The server's side of discovery: which datagrams get an answer.
#include "tandemix/core/DiscoveryResponder.h"

#include "tandemix/core/DiscoveryMessage.h"

bool AnswerLimiter::Take(uint32_t nowMs) {
  if (used_ == times_.size()) {
    // Unsigned difference: right across the clock's wrap-around. Readings are whole
    // milliseconds, cut short: only a difference above 1000 is a whole second for sure.
    if (nowMs - times_[next_] <= 1000) return false;
  } else {
    ++used_;
  }
  times_[next_] = nowMs;
  next_ = (next_ + 1) % times_.size();
  return true;
}

void AnswerLimiter::Sent(uint32_t nowMs) {
  if (used_ == 0) return;
  uint32_t& last = times_[(next_ + times_.size() - 1) % times_.size()];
  if (nowMs - last < 0x80000000u) last = nowMs;  // later, never earlier
}

std::optional<std::string> DiscoveryResponder::Respond(const uint8_t* datagram, size_t size,
                                                       uint32_t source, uint16_t sourcePort,
                                                       uint32_t nowMs, const Facts& facts) {
  if (sourcePort == 0) return std::nullopt;
  const std::optional<uint32_t> nonce = DecodeDiscoveryQuery(datagram, size);
  if (!nonce || !IsAnswerableSource(source, subnets_) || !limiter_.Take(nowMs)) {
    return std::nullopt;
  }
  DiscoveryAnswer answer;
  answer.nonce = *nonce;
  answer.port = facts.port;
  answer.members = facts.members;
  answer.name = facts.name;
  return EncodeDiscoveryAnswer(answer);
}
