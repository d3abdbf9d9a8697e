// Loaded into a measured process; counts the GDI and USER objects that process owns. Each count
// runs as a thread that a measuring process starts in the measured one, and is its exit code.
//
// GetGuiResources answers 0 under Wine, so the objects are found another way. GDI handles are
// indices into the process's own handle table (0 to 65535; a handle without its upper word
// stands for whatever object sits at that index): every index is tried. Windows are enumerated
// (top-level, message-only and their children) and kept when this process owns them. Menus,
// accelerator tables, icons and cursors are USER handles, 0x20 plus twice an index below
// 32,712: every one is tried; those of other processes answer nothing here.
#include <windows.h>

#include <cstdint>

namespace {

constexpr uintptr_t kGdiHandleCount = 0x10000;
constexpr uintptr_t kFirstUserHandle = 0x20;
constexpr uintptr_t kUserHandleCount = (0xFFEF - kFirstUserHandle + 1) >> 1;

bool IsOwnWindow(HWND window) {
  DWORD process = 0;
  return GetWindowThreadProcessId(window, &process) != 0 && process == GetCurrentProcessId();
}

BOOL CALLBACK CountChild(HWND window, LPARAM count) {
  if (IsOwnWindow(window)) ++*reinterpret_cast<DWORD*>(count);
  return TRUE;
}

// A top-level window and all its descendants (EnumChildWindows goes down the whole tree).
BOOL CALLBACK CountTree(HWND window, LPARAM count) {
  CountChild(window, count);
  EnumChildWindows(window, CountChild, count);
  return TRUE;
}

// An icon or cursor of this process. GetCursorFrameInfo only looks the handle up; GetIconInfo
// would do too, but Wine then keeps pictures made for it, and the count would change itself.
bool IsOwnIcon(HICON icon) {
  using FrameInfo = HCURSOR(WINAPI*)(HCURSOR, DWORD, DWORD, DWORD*, DWORD*);
  static const auto frameInfo = reinterpret_cast<FrameInfo>(reinterpret_cast<uintptr_t>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "GetCursorFrameInfo")));
  DWORD rate = 0, steps = 0;
  return frameInfo && frameInfo(icon, 0, 0, &rate, &steps) != nullptr;
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI CountGdiObjects(LPVOID) {
  DWORD count = 0;
  for (uintptr_t index = 1; index < kGdiHandleCount; ++index) {
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++count;
  }
  return count;
}

// The GDI objects of one type (OBJ_PEN 1 to OBJ_COLORSPACE 14), the type given as the thread's
// parameter: what a growth is made of.
extern "C" __declspec(dllexport) DWORD WINAPI CountGdiObjectsOfType(LPVOID type) {
  DWORD count = 0;
  for (uintptr_t index = 1; index < kGdiHandleCount; ++index) {
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) == reinterpret_cast<uintptr_t>(type)) {
      ++count;
    }
  }
  return count;
}

extern "C" __declspec(dllexport) DWORD WINAPI CountUserObjects(LPVOID) {
  DWORD count = 0;
  EnumWindows(CountTree, reinterpret_cast<LPARAM>(&count));
  for (HWND window = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
       window = FindWindowExA(HWND_MESSAGE, window, nullptr, nullptr)) {
    CountTree(window, reinterpret_cast<LPARAM>(&count));
  }
  for (uintptr_t index = 0; index < kUserHandleCount; ++index) {
    const uintptr_t value = kFirstUserHandle + (index << 1);
    if (IsMenu(reinterpret_cast<HMENU>(value)) ||
        CopyAcceleratorTableA(reinterpret_cast<HACCEL>(value), nullptr, 0) > 0 ||
        IsOwnIcon(reinterpret_cast<HICON>(value))) {
      ++count;
    }
  }
  return count;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
