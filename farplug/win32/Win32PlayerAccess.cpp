// SendMessageA, PostMessageA and FindFirstFileA for the procedure bodies.
#include "farplug/win32/Win32PlayerAccess.h"

#include <windows.h>

#include <cstring>

#include "farplug/win32/PluginState.h"

namespace farplug {

namespace {

class Win32FolderSearch : public FolderSearch {
 public:
  Win32FolderSearch(HANDLE find, const WIN32_FIND_DATAA& first) : find_(find), data_(first) {}
  ~Win32FolderSearch() override { FindClose(find_); }
  Win32FolderSearch(const Win32FolderSearch&) = delete;
  Win32FolderSearch& operator=(const Win32FolderSearch&) = delete;

  bool NextName(std::string& name) override {
    if (!holdsUnread_ && !FindNextFileA(find_, &data_)) return false;
    holdsUnread_ = false;
    name = data_.cFileName;
    return true;
  }

 private:
  HANDLE find_;
  WIN32_FIND_DATAA data_;
  bool holdsUnread_ = true;  // FindFirstFileA already delivered the first entry
};

}  // namespace

int32_t Win32PlayerWindow::Send(int32_t message, int32_t wParam, int32_t lParam) {
  return static_cast<int32_t>(SendMessageA(plugin.hostWindow, static_cast<UINT>(message),
                                           static_cast<WPARAM>(static_cast<uint32_t>(wParam)),
                                           static_cast<LPARAM>(lParam)));
}

bool Win32PlayerWindow::Post(uint32_t message, uint32_t wParam, int32_t lParam) {
  return PostMessageA(plugin.hostWindow, message, wParam, lParam) != FALSE;
}

std::unique_ptr<FolderSearch> Win32Folder::Search(const char* pattern) {
  const char* searched = pattern;
  if (patternBuffer != nullptr) {
    std::strncpy(patternBuffer, pattern, kPatternBufferSize - 1);
    patternBuffer[kPatternBufferSize - 1] = '\0';
    searched = patternBuffer;
  }
  WIN32_FIND_DATAA first;
  HANDLE find = FindFirstFileA(searched, &first);
  if (find == INVALID_HANDLE_VALUE) return nullptr;
  try {
    return std::make_unique<Win32FolderSearch>(find, first);
  } catch (...) {
    FindClose(find);
    throw;
  }
}

}  // namespace farplug
