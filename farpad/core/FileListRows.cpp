// Pieces of a separated text and the file picker's rows.
#include "farpad/core/FileListRows.h"

#include <algorithm>

namespace farpad {

std::string fileListTextOf(const uint8_t* buffer, size_t bufferSize, size_t maxLength) {
  if (!buffer) return std::string();
  const size_t limit = bufferSize < maxLength ? bufferSize : maxLength;
  const auto* text = reinterpret_cast<const char*>(buffer);
  return std::string(text, std::find(text, text + limit, '\0') - text);
}

int countFields(std::string_view text, char separator) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), separator));
}

std::string extractField(std::string_view text, int n, char separator) {
  if (n < 1) return std::string();
  size_t start = 0;
  for (int piece = 1; piece < n; ++piece) {
    const size_t end = text.find(separator, start);
    if (end == std::string_view::npos) return std::string();
    start = end + 1;
  }
  const size_t end = text.find(separator, start);
  return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

std::vector<std::string> fileListRows(std::string_view listText) {
  // One pass instead of asking extractField for every piece: a full 32767-character list of
  // short names would otherwise be scanned once per row.
  std::vector<std::string> rows;
  rows.reserve(static_cast<size_t>(countFields(listText, kFileListSeparator)));
  size_t start = 0;
  while (start <= listText.size()) {
    size_t end = listText.find(kFileListSeparator, start);
    if (end == std::string_view::npos) end = listText.size();
    if (end > start) rows.emplace_back(listText.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

}  // namespace farpad
