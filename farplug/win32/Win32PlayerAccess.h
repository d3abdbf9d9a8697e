// The player's window and the current folder through the Win32 API.
#pragma once

#include "farplug/core/PlayerAccess.h"

namespace farplug {

// Reaches the window named in the plug-in record at the moment of each call.
class Win32PlayerWindow : public PlayerWindow {
 public:
  int32_t Send(int32_t message, int32_t wParam, int32_t lParam) override;
  bool Post(uint32_t message, uint32_t wParam, int32_t lParam) override;
};

// Directory searches of the process's current folder, the pattern going through patternBuffer.
class Win32Folder : public Folder {
 public:
  std::unique_ptr<FolderSearch> Search(const char* pattern) override;
};

}  // namespace farplug
