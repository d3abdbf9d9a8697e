// Dispatching this thread's messages until a condition holds, for the Windows-side tests.
#pragma once

#include <windows.h>

#include <functional>

// Guards against a hang only; no result depends on how long anything takes.
inline constexpr DWORD kHangGuardMs = 60000;

// False if the guard ran out first.
inline bool PumpUntil(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > kHangGuardMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
  return true;
}
