// The player's main window reached through the Win32 window functions.
#include "tandemix/win32/Win32PlayerWindow.h"

#include <windows.h>

#include "host/PlayerMessages.h"

PlayerHandle Win32PlayerWindow::Find() {
  return reinterpret_cast<PlayerHandle>(FindWindowA(host::kPlayerWindowClass, nullptr));
}

int32_t Win32PlayerWindow::Send(PlayerHandle window, uint32_t message, uint32_t wParam,
                                int32_t lParam) {
  return static_cast<int32_t>(
      SendMessageA(reinterpret_cast<HWND>(window), message, wParam, lParam));
}

void Win32PlayerWindow::Post(PlayerHandle window, uint32_t message, uint32_t wParam,
                             int32_t lParam) {
  PostMessageA(reinterpret_cast<HWND>(window), message, wParam, lParam);
}
