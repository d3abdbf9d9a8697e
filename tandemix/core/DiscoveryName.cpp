// Cutting the announced computer name at a character boundary.
#include "tandemix/core/DiscoveryName.h"

#include "tandemix/core/DiscoveryMessage.h"

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string DiscoveryName(const std::string& name, const CharacterSize& characterSize) {
  std::string kept;
  size_t i = 0;
  while (i < name.size()) {
    const auto first = static_cast<unsigned char>(name[i]);
    if (IsControl(first)) {
      ++i;
      continue;
    }
    const size_t size = characterSize(first) == 0 ? 1 : characterSize(first);
    if (i + size > name.size() || kept.size() + size > kDiscoveryNameLimit) break;
    const std::string character = name.substr(i, size);
    if (!IsSendableName(character)) {
      ++i;  // a lead byte followed by a control character is no character
      continue;
    }
    kept += character;
    i += size;
  }
  return kept;
}

bool IsSendableName(const std::string& name) {
  for (const char c : name) {
    if (IsControl(static_cast<unsigned char>(c))) return false;
  }
  return true;
}
