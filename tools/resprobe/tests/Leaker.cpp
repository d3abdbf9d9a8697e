// A program that takes resources on request and keeps them, so that a test can see the resource
// probe's figures move. Sent kLeak with wParam N, it creates N brushes, N menus, N hidden
// windows, N events and N blocks of 64 KiB; kRelease gives all of them back.
#include <windows.h>

#include <vector>

#include "tools/resprobe/tests/LeakerMessages.h"

namespace {

struct Taken {
  std::vector<HBRUSH> brushes;
  std::vector<HMENU> menus;
  std::vector<HWND> windows;
  std::vector<HANDLE> events;
  std::vector<void*> blocks;
} taken;

void Take(int count) {
  for (int i = 0; i < count; ++i) {
    taken.brushes.push_back(CreateSolidBrush(RGB(i, 0, 0)));
    taken.menus.push_back(CreateMenu());
    taken.windows.push_back(CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                          GetModuleHandleA(nullptr), nullptr));
    taken.events.push_back(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    void* block = HeapAlloc(GetProcessHeap(), 0, kLeakBlockBytes);
    // Touched, so that it is committed on any heap.
    if (block) FillMemory(block, kLeakBlockBytes, 0x5A);
    taken.blocks.push_back(block);
  }
}

void Release() {
  for (HBRUSH b : taken.brushes) DeleteObject(b);
  for (HMENU m : taken.menus) DestroyMenu(m);
  for (HWND w : taken.windows) DestroyWindow(w);
  for (HANDLE e : taken.events) CloseHandle(e);
  for (void* b : taken.blocks) HeapFree(GetProcessHeap(), 0, b);
  taken = Taken{};
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kLeak:
      Take(static_cast<int>(wParam));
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
