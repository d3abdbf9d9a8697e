// A hidden window on the creating thread that receives a socket component's notifications.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <functional>

// Posted by the component to itself: a write failed (wParam: error number). Reported from
// the queue so that a write never calls back into its caller.
inline constexpr UINT kDeferredErrorMessage = WM_APP;

class SocketWindow {
 public:
  using Handler = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;

  explicit SocketWindow(Handler handler);
  ~SocketWindow();
  SocketWindow(const SocketWindow&) = delete;
  SocketWindow& operator=(const SocketWindow&) = delete;

  HWND Handle() const { return window_; }

  // A message number for one socket's notifications, different from the numbers of recent
  // sockets: a closed socket's notifications may still be queued when its handle value is
  // reused, and must not be taken for the new socket's.
  UINT NextSocketMessage();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  Handler handler_;
  HWND window_ = nullptr;
  UINT nextMessage_ = 0;
};
