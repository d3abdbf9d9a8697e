// The plug-in's description text, built from the file name of its own module.
#pragma once

#include <cstddef>
#include <string_view>

namespace farplug {

inline constexpr size_t kDescriptionSize = 512;
inline constexpr size_t kModulePathSize = 512;

// The part after the last backslash; a path without one is taken whole.
std::string_view FileNameOfPath(std::string_view path);

// "Quorvik Software Remote Control Plug-In v0.3 (FILE)" into a kDescriptionSize buffer;
// a name too long for it is cut, never written past the buffer.
void FormatDescription(std::string_view fileName, char* buffer);

}  // namespace farplug
