// The Internet-shortcut component, the shell's open, special folders and the clipboard.
#include "farpad/win32/ShellActions.h"

// The component interfaces need the component system's declarations first.
#include <objbase.h>
#include <intshcut.h>
#include <shlobj.h>
#include <shellapi.h>

#include <cstring>

namespace farpad {

namespace {

// The component and its interfaces, by the numbers the platform registers them under.
constexpr CLSID kInternetShortcut = {
    0xFBF23B40, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
constexpr IID kUniformResourceLocatorA = {
    0xFBF23B80, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
constexpr IID kPersistFile = {
    0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// One reference to a component interface, released at the end of the scope.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (p_) p_->Release();
  }
  T* operator->() const { return p_; }
  void** Out() { return reinterpret_cast<void**>(&p_); }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// The component system is started once on the window thread, before the first component,
// and left running until the program ends.
bool ComponentSystemReady() {
  static const bool ready = SUCCEEDED(CoInitialize(nullptr));
  return ready;
}

bool CreateShortcutComponent(const std::string& url, ComRef<IUniformResourceLocatorA>& locator) {
  if (!ComponentSystemReady()) return false;
  if (FAILED(CoCreateInstance(kInternetShortcut, nullptr, CLSCTX_INPROC_SERVER,
                              kUniformResourceLocatorA, locator.Out())) ||
      !locator) {
    return false;
  }
  return SUCCEEDED(locator->SetURL(url.c_str(), IURL_SETURL_FL_GUESS_PROTOCOL));
}

}  // namespace

bool OpenWithShortcutComponent(const std::string& url, HWND parent) {
  ComRef<IUniformResourceLocatorA> locator;
  if (!CreateShortcutComponent(url, locator)) return false;
  URLINVOKECOMMANDINFOA command = {};
  static_assert(sizeof(void*) != 4 || sizeof command == 16, "16 bytes in the 32-bit program");
  command.dwcbSize = sizeof command;
  command.dwFlags = IURL_INVOKECOMMAND_FL_ALLOW_UI;
  command.hwndParent = parent;
  command.pcszVerb = "open";
  return SUCCEEDED(locator->InvokeCommand(&command));
}

bool OpenWithShell(const std::string& url, HWND parent) {
  const HINSTANCE result =
      ShellExecuteA(parent, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

bool SaveInternetShortcut(const std::string& url, const std::string& fileName) {
  WCHAR wide[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, fileName.c_str(), -1, wide, MAX_PATH) == 0) return false;
  ComRef<IUniformResourceLocatorA> locator;
  if (!CreateShortcutComponent(url, locator)) return false;
  ComRef<IPersistFile> file;
  if (FAILED(locator->QueryInterface(kPersistFile, file.Out())) || !file) return false;
  return SUCCEEDED(file->Save(wide, TRUE));
}

std::optional<std::string> SpecialFolderPath(HWND owner, int folder) {
  IMalloc* shellAllocator = nullptr;
  if (FAILED(SHGetMalloc(&shellAllocator)) || !shellAllocator) return std::nullopt;
  std::optional<std::string> path;
  LPITEMIDLIST list = nullptr;
  if (SUCCEEDED(SHGetSpecialFolderLocation(owner, folder, &list)) && list) {
    char buffer[MAX_PATH] = {};
    if (SHGetPathFromIDListA(list, buffer) && buffer[0]) path = buffer;
    shellAllocator->Free(list);
  }
  shellAllocator->Release();
  return path;
}

bool CopyTextToClipboard(HWND owner, const std::string& text) {
  if (!OpenClipboard(owner)) return false;
  bool copied = false;
  if (EmptyClipboard()) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (block) {
      if (void* bytes = GlobalLock(block)) {
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        copied = SetClipboardData(CF_TEXT, block) != nullptr;
      }
      // The clipboard owns the block once it has taken it.
      if (!copied) GlobalFree(block);
    }
  }
  CloseClipboard();
  return copied;
}

}  // namespace farpad
