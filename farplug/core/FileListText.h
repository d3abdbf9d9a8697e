// The list text of RemoteGetFileList: appended piece by piece into a fixed buffer, never past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace farplug {

class FileListText {
 public:
  // The buffer holds `capacity` bytes; the text keeps one of them for its zero.
  FileListText(uint8_t* buffer, size_t capacity);

  // Appends the whole piece, or nothing when the text would then be longer than capacity - 1.
  bool Append(std::string_view piece);
  size_t Length() const { return length_; }

 private:
  uint8_t* buffer_;
  size_t capacity_;
  size_t length_ = 0;
};

}  // namespace farplug
