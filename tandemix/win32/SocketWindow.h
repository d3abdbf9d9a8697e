// A hidden window on the creating thread that receives a socket component's notifications.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <functional>

#include "common/win32/BaseWindow.h"
#include "tandemix/win32/Messages.h"

class SocketWindow final : public win32::BaseWindow {
 public:
  // Takes the deferred messages of Messages.h, the sockets' notifications and WM_TIMER.
  using Handler = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;

  explicit SocketWindow(Handler handler);
  ~SocketWindow() override = default;

  // A message number for one socket's notifications, different from the numbers of recent
  // sockets: a closed socket's notifications may still be queued when its handle value is
  // reused, and must not be taken for the new socket's.
  UINT NextSocketMessage();

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  Handler handler_;
  UINT nextMessage_ = 0;
};
