// Discovery datagrams on UDP: a finder's query and a server's answer, built and read without
// any I/O. Multi-byte fields are in network byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

inline constexpr uint8_t kDiscoveryVersion = 1;

// Query, exactly 9 bytes:
//   0..3  "TMXQ"
//   4     version (1)
//   5..8  nonce, echoed by the answer so that the finder knows its own
inline constexpr size_t kDiscoveryQuerySize = 9;

// Answer, 14 bytes and the name:
//   0..3   "TMXA"
//   4      version (1)
//   5..8   the query's nonce
//   9..10  the server's TCP port
//   11..12 members: the rows of the server's client list
//   13     name length, 0 to 63
//   14..   the computer name, bytes of the system code page, no terminator
inline constexpr size_t kDiscoveryAnswerHeaderSize = 14;
inline constexpr size_t kDiscoveryNameLimit = 63;
inline constexpr size_t kDiscoveryAnswerLimit = kDiscoveryAnswerHeaderSize + kDiscoveryNameLimit;
// No amplification: an answer is never more than 96 bytes longer than the query it answers.
static_assert(kDiscoveryAnswerLimit <= kDiscoveryQuerySize + 96);

struct DiscoveryAnswer {
  uint32_t nonce = 0;
  uint16_t port = 0;
  uint16_t members = 0;
  std::string name;  // at most 63 bytes, none of them a control character
};

std::string EncodeDiscoveryQuery(uint32_t nonce);
// The nonce of a well-formed version-1 query; nothing for any other datagram.
std::optional<uint32_t> DecodeDiscoveryQuery(const uint8_t* data, size_t size);

// The name must already be fit to send (see DiscoveryName).
std::string EncodeDiscoveryAnswer(const DiscoveryAnswer& answer);
// A well-formed version-1 answer; nothing for a datagram of another size, magic or version,
// a name length beyond 63 or a name holding a control character.
std::optional<DiscoveryAnswer> DecodeDiscoveryAnswer(const uint8_t* data, size_t size);
