// libFuzzer target: any bytes as one discovery datagram, read by a server (as a query from a
// sender on its subnet) and by a finder (as an answer to its search).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tandemix/core/DiscoveryMessage.h"
#include "tandemix/core/DiscoveryResponder.h"
#include "tandemix/core/FoundServers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // Whatever decodes must be exactly what the encoder makes of it.
  if (const auto nonce = DecodeDiscoveryQuery(data, size)) {
    if (EncodeDiscoveryQuery(*nonce) != bytes) std::abort();
  }
  const auto answer = DecodeDiscoveryAnswer(data, size);
  if (answer && EncodeDiscoveryAnswer(*answer) != bytes) std::abort();

  // The last byte picks the sender's host within the subnet, so that both its own hosts and
  // its network and broadcast addresses are tried.
  DiscoveryResponder responder;
  responder.SetSubnets({{0x0AFA0000u, 0xFFFFFF00u}});
  DiscoveryResponder::Facts facts;
  facts.port = 4096;
  facts.members = 2;
  facts.name = std::string(63, 'N');
  const uint32_t source = 0x0AFA0000u | (size > 0 ? data[size - 1] : 0);
  for (uint32_t now = 0; now < 22; ++now) {
    const auto sent = responder.Respond(data, size, source, 50000, now, facts);
    if (!sent) continue;
    if (sent->size() > size + 96) std::abort();
    const auto back = DecodeDiscoveryAnswer(reinterpret_cast<const uint8_t*>(sent->data()), sent->size());
    if (!back || back->nonce != *DecodeDiscoveryQuery(data, size)) std::abort();
    if (now >= 20) std::abort();  // the twenty-first answer within one second
    responder.Sent(now);
  }

  FoundServers found(answer ? answer->nonce : 0);
  if (found.Add(data, size, source) != answer.has_value()) std::abort();
  if (found.ByName().size() != (answer ? 1u : 0u)) std::abort();
  return 0;
}
