// The player's main window reached through the Win32 window functions.
#include "tandemix/win32/Win32PlayerWindow.h"

#include <windows.h>

#include "host/PlayerMessages.h"

PlayerHandle Win32PlayerWindow::Find() {
  return reinterpret_cast<PlayerHandle>(FindWindowA(host::kPlayerWindowClass, nullptr));
}

int32_t Win32PlayerWindow::Send(PlayerHandle window, uint32_t message, uint32_t wParam,
                                int32_t lParam) {
  // A hung player must not hang Tandemix's window thread, which also serves the group: a send
  // gives up after the bound (at once for a window the system already counts as hung). The
  // player still acts on the message once it answers again.
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(reinterpret_cast<HWND>(window), message, wParam, lParam,
                           SMTO_NORMAL | SMTO_ABORTIFHUNG, kPlayerAnswerMilliseconds, &answer)) {
    return 0;
  }
  return static_cast<int32_t>(answer);
}

void Win32PlayerWindow::Post(PlayerHandle window, uint32_t message, uint32_t wParam,
                             int32_t lParam) {
  PostMessageA(reinterpret_cast<HWND>(window), message, wParam, lParam);
}
