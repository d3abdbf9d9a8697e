// The wandering thread.
#include "tools/standin/WanderThread.h"

#include "tools/standin/Wander.h"

void WanderThread::Start(HWND window, DWORD pauseMs) {
  // A second Start while the thread runs changes neither the pause nor the home corner.
  if (thread_) return;
  pauseMs_ = pauseMs;
  RECT place = {};
  GetWindowRect(window, &place);
  window_ = window;
  homeX_ = place.left;
  homeY_ = place.top;
  // Manual-reset and unsignalled: once Stop sets it, it stays set, so every later wait in Wander
  // returns at once.
  stop_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  // Without the event no thread is made, thread_ stays empty and Stop returns at once.
  if (!stop_) return;
  thread_.reset(CreateThread(nullptr, 0, Main, this, 0, nullptr));
}

void WanderThread::Stop() {
  if (!thread_) return;
  SetEvent(stop_.get());
  const HANDLE thread = thread_.get();
  // WAIT_OBJECT_0 + 1 means a sent message arrived; the peek delivers it, so a SetWindowPos
  // blocked on this thread can finish and let the wandering thread end.
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) ==
         WAIT_OBJECT_0 + 1) {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  thread_.reset();
  stop_.reset();
}

long WanderThread::Moves() const {
  // A compare-exchange of 0 with 0 reads the counter atomically without changing it.
  return InterlockedCompareExchange(const_cast<volatile LONG*>(&moves_), 0, 0);
}

DWORD WINAPI WanderThread::Main(LPVOID self) {
  static_cast<WanderThread*>(self)->Wander();
  return 0;
}

void WanderThread::Wander() {
  // Each pause that times out makes one move; the stop event, or a failed wait, ends the loop.
  for (uint32_t step = 1; WaitForSingleObject(stop_.get(), pauseMs_) == WAIT_TIMEOUT; ++step) {
    const WanderRect r = WanderPlace(step, homeX_, homeY_);
    // Sent to the window's thread, which moves it as a drag by the user would.
    SetWindowPos(window_, nullptr, r.x, r.y, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
    InterlockedIncrement(&moves_);
  }
}
