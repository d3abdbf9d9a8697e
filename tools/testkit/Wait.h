// Waiting for a condition with a bound, handling this thread's messages meanwhile or not.
#pragma once

#include <windows.h>

// Guards against a hang only: no result depends on how long anything takes, and everything
// runs under an emulator on a busy machine.
inline constexpr DWORD kPatienceMs = 60000;

// Waits until the condition holds, dispatching this thread's messages meanwhile (a window of
// the test itself may be what the condition waits for); false when the time ran out first.
// The condition is asked again after each message and at least every POLLMS.
template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs = kPatienceMs, DWORD pollMs = 20) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, pollMs, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);  // typed keys become characters, as in a program's loop
      DispatchMessageA(&message);
    }
  }
  return true;
}

// Waits until the condition holds without handling any message of this thread, for a thread
// whose windows must not answer meanwhile (a player's thread that a test holds still, say);
// false when the time ran out first.
template <typename Condition>
bool PollUntil(Condition condition, DWORD timeoutMs = kPatienceMs, DWORD pollMs = 20) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(pollMs);
  }
  return true;
}
