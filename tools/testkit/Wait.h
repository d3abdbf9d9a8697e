// Waiting for a condition, bounded, while this thread's windows keep answering.
#pragma once

#include <windows.h>

// Guards against a hang only: no result depends on how long anything takes, and everything
// runs under an emulator on a busy machine.
inline constexpr DWORD kPatienceMs = 60000;

// Waits until the condition holds, dispatching this thread's messages meanwhile (a window of
// the test itself may be what the condition waits for); false when the time ran out first.
template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs = kPatienceMs) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);  // typed keys become characters, as in a program's loop
      DispatchMessageA(&message);
    }
  }
  return true;
}
