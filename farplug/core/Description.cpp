// Description text of the plug-in record.
#include "farplug/core/Description.h"

#include <cstdio>

namespace farplug {

std::string_view FileNameOfPath(std::string_view path) {
  // Only a backslash separates: "C:\\Plugins\\far.dll" gives "far.dll", and a trailing backslash
  // gives an empty name.
  size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void FormatDescription(std::string_view fileName, char* buffer) {
  // %.*s takes the size because the view need not end in a zero; snprintf cuts at kDescriptionSize
  // - 1 and always writes the zero.
  std::snprintf(buffer, kDescriptionSize, "%s Plug-In v0.3 (%.*s)",
                "Quorvik Software Remote Control", static_cast<int>(fileName.size()),
                fileName.data());
}

}  // namespace farplug
