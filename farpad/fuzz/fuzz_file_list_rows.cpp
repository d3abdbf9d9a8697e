// libFuzzer target: any block a server sends as the file list, read into the picker's rows.
// The first byte cuts the text shorter than the picker's field, so both limits are reached.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "farpad/core/ClientSettings.h"
#include "farpad/core/FileListRows.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t maxLength =
      data[0] == 0 ? farpad::kFileListTextSize - 1 : static_cast<size_t>(data[0]);
  // An exact-size copy, so that any read past the block is caught.
  std::vector<uint8_t> block(data + 1, data + size);

  const std::string text = farpad::fileListTextOf(block.data(), block.size(), maxLength);
  Require(text.size() <= maxLength && text.size() <= block.size());
  Require(text.find('\0') == std::string::npos);
  Require(text.empty() || std::memcmp(text.data(), block.data(), text.size()) == 0);
  // It stops at a zero, at the block's end or at the limit, never earlier.
  Require(text.size() == block.size() || text.size() == maxLength || block[text.size()] == 0);

  // The rows are the text's pieces between line feeds, empty ones left out, in order.
  const std::vector<std::string> rows = farpad::fileListRows(text);
  std::string joined;
  for (const auto& row : rows) {
    Require(!row.empty() && row.find(farpad::kFileListSeparator) == std::string::npos);
    joined += row;
  }
  std::string withoutSeparators = text;
  withoutSeparators.erase(
      std::remove(withoutSeparators.begin(), withoutSeparators.end(), farpad::kFileListSeparator),
      withoutSeparators.end());
  Require(joined == withoutSeparators);

  // The field rules agree with the rows: every non-empty piece, counted from 1, is a row.
  const int fields = farpad::countFields(text, farpad::kFileListSeparator);
  Require(fields >= 1);
  size_t row = 0;
  for (int n = 1; n <= fields && n <= 64; ++n) {
    const std::string piece = farpad::extractField(text, n, farpad::kFileListSeparator);
    if (piece.empty()) continue;
    Require(row < rows.size() && rows[row] == piece);
    ++row;
  }
  Require(farpad::extractField(text, 0, farpad::kFileListSeparator).empty());
  Require(farpad::extractField(text, fields + 1, farpad::kFileListSeparator).empty());
  return 0;
}
