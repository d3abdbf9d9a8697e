// Discovery datagrams: encoding and checked decoding.
#include "tandemix/core/DiscoveryMessage.h"

#include <cassert>
#include <cstring>

#include "tandemix/core/DiscoveryName.h"

namespace {

// The two magics differ only in their last byte, so neither decoder takes the other kind of
// datagram, whatever its size.
constexpr char kQueryMagic[4] = {'T', 'M', 'X', 'Q'};
constexpr char kAnswerMagic[4] = {'T', 'M', 'X', 'A'};

// High byte first; the char cast keeps the low 8 bits. Put32 writes the high half, then the low
// half, so 0x01020304 becomes the bytes 01 02 03 04.
void Put16(std::string& out, uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, static_cast<uint16_t>(value >> 16));
  Put16(out, static_cast<uint16_t>(value & 0xFFFF));
}

// Reads back what Put16 wrote. The callers check the datagram's size before any read.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t Get32(const uint8_t* p) {
  return (static_cast<uint32_t>(Get16(p)) << 16) | Get16(p + 2);
}

}  // namespace

std::string EncodeDiscoveryQuery(uint32_t nonce) {
  std::string out(kQueryMagic, sizeof kQueryMagic);
  out += static_cast<char>(kDiscoveryVersion);
  Put32(out, nonce);
  return out;
}

std::optional<uint32_t> DecodeDiscoveryQuery(const uint8_t* data, size_t size) {
  // The size test comes first in the chain, so memcmp and data[4] only read inside a buffer of
  // exactly 9 bytes.
  if (size != kDiscoveryQuerySize || std::memcmp(data, kQueryMagic, sizeof kQueryMagic) != 0 ||
      data[4] != kDiscoveryVersion) {
    return std::nullopt;
  }
  return Get32(data + 5);
}

std::string EncodeDiscoveryAnswer(const DiscoveryAnswer& answer) {
  assert(answer.name.size() <= kDiscoveryNameLimit && IsSendableName(answer.name));
  // With assertions compiled out, substr still keeps the name within 63 bytes, so its length fits
  // the one length byte written below.
  const std::string name = answer.name.substr(0, kDiscoveryNameLimit);
  std::string out(kAnswerMagic, sizeof kAnswerMagic);
  out += static_cast<char>(kDiscoveryVersion);
  Put32(out, answer.nonce);
  Put16(out, answer.port);
  Put16(out, answer.members);
  out += static_cast<char>(name.size());
  out += name;
  return out;
}

std::optional<DiscoveryAnswer> DecodeDiscoveryAnswer(const uint8_t* data, size_t size) {
  if (size < kDiscoveryAnswerHeaderSize ||
      std::memcmp(data, kAnswerMagic, sizeof kAnswerMagic) != 0 || data[4] != kDiscoveryVersion) {
    return std::nullopt;
  }
  // Safe to read only because the size was found to be at least the 14-byte header.
  const size_t nameSize = data[13];
  // The length byte must account for every remaining byte: a length of 5 needs exactly 19 bytes,
  // and one byte more or less rejects the datagram.
  if (nameSize > kDiscoveryNameLimit || size != kDiscoveryAnswerHeaderSize + nameSize) {
    return std::nullopt;
  }
  DiscoveryAnswer answer;
  answer.nonce = Get32(data + 5);
  answer.port = Get16(data + 9);
  answer.members = Get16(data + 11);
  answer.name.assign(reinterpret_cast<const char*>(data + kDiscoveryAnswerHeaderSize), nameSize);
  // The decoded name is held to the same rule as a sent one, so no control character reaches the
  // finder.
  if (!IsSendableName(answer.name)) return std::nullopt;
  return answer;
}
