// The thread that moves and sizes the stand-in's window over and over while it wanders.
#pragma once

#include <windows.h>

#include "common/win32/Handles.h"

class WanderThread {
 public:
  WanderThread() = default;
  ~WanderThread() { Stop(); }
  WanderThread(const WanderThread&) = delete;
  WanderThread& operator=(const WanderThread&) = delete;

  // Starts wandering from the window's place now, a move every `pauseMs` milliseconds at most;
  // nothing when it wanders already.
  void Start(HWND window, DWORD pauseMs);
  // Ends the wandering; the window keeps its last place. The calling thread's sent messages
  // are handled meanwhile: the wandering thread may be waiting for the window's thread.
  void Stop();
  // Moves made since the stand-in started.
  long Moves() const;

 private:
  static DWORD WINAPI Main(LPVOID self);
  void Wander();

  HWND window_ = nullptr;
  int homeX_ = 0, homeY_ = 0;
  DWORD pauseMs_ = 0;
  win32::KernelHandle stop_;
  win32::KernelHandle thread_;
  volatile LONG moves_ = 0;
};
