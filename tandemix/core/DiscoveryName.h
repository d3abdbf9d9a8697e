// The computer name a server announces: at most 63 bytes, cut between two characters of the
// system code page, never inside one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The number of bytes of the character whose first byte this is (2 for a lead byte of a
// double-byte code page, 1 to 4 for UTF-8): what the system code page says.
using CharacterSize = std::function<size_t(unsigned char first)>;

// The name without control characters, then as many whole characters as fit in 63 bytes; an
// incomplete character at the end (a lead byte with nothing after it) goes too.
std::string DiscoveryName(const std::string& name, const CharacterSize& characterSize);

// Whether every byte can travel in an answer: no control character (below 32, or 127; no
// double-byte code page uses these as the second byte of a character).
bool IsSendableName(const std::string& name);
