// A hidden window on the creating thread that receives a socket component's notifications.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <functional>

// Posted by a component to itself, so that a write never calls back into its caller:
// a write failed (wParam: error number);
inline constexpr UINT kDeferredErrorMessage = WM_APP;
// a write found the connection's queue full (wParam: the socket, lParam: its notification
// number), and the connection is to be dropped as if the far end had closed it.
inline constexpr UINT kDeferredCloseMessage = WM_APP + 1;
// Posted by the client's name lookup: an answer is ready (wParam: the request's number).
inline constexpr UINT kLookupMessage = WM_APP + 2;

class SocketWindow {
 public:
  // Takes the messages above, the sockets' notifications and WM_TIMER.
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
