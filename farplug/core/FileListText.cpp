// Bounded list text.
#include "farplug/core/FileListText.h"

#include <cassert>
#include <cstring>

namespace farplug {

FileListText::FileListText(uint8_t* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {
  assert(buffer != nullptr && capacity > 0);
  // The text is a valid empty string from construction on.
  buffer_[0] = 0;
}

bool FileListText::Append(std::string_view piece) {
  // length_ never exceeds capacity_ - 1, so this never wraps: with capacity 8 and length 5, pieces
  // up to 2 bytes fit.
  if (piece.size() > capacity_ - 1 - length_) return false;
  std::memcpy(buffer_ + length_, piece.data(), piece.size());
  length_ += piece.size();
  buffer_[length_] = 0;
  return true;
}

}  // namespace farplug
