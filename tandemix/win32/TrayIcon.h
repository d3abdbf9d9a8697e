// The notification-area icon: one icon with a tooltip that reports mouse events to a window.
#pragma once

#include <windows.h>

#include <string>

class TrayIcon {
 public:
  TrayIcon() = default;
  ~TrayIcon() { Remove(); }
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // The owner receives callbackMessage with the mouse message in lParam.
  bool Add(HWND owner, UINT callbackMessage, HICON icon, const std::string& tip);
  void Remove();

 private:
  HWND owner_ = nullptr;
};
