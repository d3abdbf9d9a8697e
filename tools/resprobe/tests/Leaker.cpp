// A program that takes resources on request and keeps them, so that a test can see the resource
// probe's figures move: brushes, menus, hidden windows, icons, events or blocks of 64 KiB.
#include <windows.h>

#include <vector>

#include "tools/resprobe/tests/LeakerMessages.h"

namespace {

HICON sharedIcon;  // loaded once at start: the copies are what is taken

struct Taken {
  std::vector<HBRUSH> brushes;
  std::vector<HMENU> menus;
  std::vector<HWND> windows;
  std::vector<HICON> icons;
  std::vector<HANDLE> events;
  std::vector<void*> blocks;
} taken;

void Take(LPARAM kind, int count) {
  for (int i = 0; i < count; ++i) {
    switch (kind) {
      case kBrushes:
        taken.brushes.push_back(CreateSolidBrush(RGB(i, 0, 0)));
        break;
      case kMenus:
        taken.menus.push_back(CreateMenu());
        break;
      case kWindows:
        taken.windows.push_back(CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr,
                                              nullptr, GetModuleHandleA(nullptr), nullptr));
        break;
      case kIcons:
        taken.icons.push_back(CopyIcon(sharedIcon));
        break;
      case kEvents:
        taken.events.push_back(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        break;
      case kMemory: {
        void* block = HeapAlloc(GetProcessHeap(), 0, kLeakBlockBytes);
        // Touched, so that it is committed on any heap.
        if (block) FillMemory(block, kLeakBlockBytes, 0x5A);
        taken.blocks.push_back(block);
        break;
      }
    }
  }
}

void Release() {
  for (HBRUSH b : taken.brushes) DeleteObject(b);
  for (HMENU m : taken.menus) DestroyMenu(m);
  for (HWND w : taken.windows) DestroyWindow(w);
  for (HICON i : taken.icons) DestroyIcon(i);
  for (HANDLE e : taken.events) CloseHandle(e);
  for (void* b : taken.blocks) HeapFree(GetProcessHeap(), 0, b);
  taken = Taken{};
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kLeak:
      Take(lParam, static_cast<int>(wParam));
      return 1;
    case kRelease:
      Release();
      return 1;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  sharedIcon = LoadIconA(nullptr, IDI_APPLICATION);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kLeakerClass;
  RegisterClassA(&windowClass);
  CreateWindowA(kLeakerClass, "leaker", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, instance,
                nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
