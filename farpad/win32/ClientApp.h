// CClientApp: farpad's application object: settings, the one RPC binding, the main window's place.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "farpad/core/ClientSettings.h"
#include "farpad/core/RemoteWorker.h"
#include "common/win32/RegistryKey.h"

namespace farpad {

class CClientApp {
 public:
  explicit CClientApp(HINSTANCE instance);
  CClientApp(const CClientApp&) = delete;
  CClientApp& operator=(const CClientApp&) = delete;

  // The start sequence: settings, the mini-player run modally; the program's exit code.
  int Run();

  HINSTANCE Instance() const { return instance_; }
  ClientSettings& Settings() { return settings_; }
  // The mini-player while it is open; the preferences send it their apply message and the
  // worker posts it its results.
  HWND MainWindow() const { return mainWindow_; }
  void SetMainWindow(HWND window) { mainWindow_ = window; }

  void readClientSettings();
  // Makes clientBinding from the settings and hands it to the worker, which makes every call
  // on it; results are not examined and nothing is sent.
  void bindToServer();
  void storeConnectionSettings();
  void storeWindowPosition(int top, int left);
  void restoreWindowPosition(HWND window);
  // The same for a minimised window: its normal rectangle, for when it is restored.
  void restoreMinimizedWindowPosition(HWND window);

  const std::string& StringBinding() const { return stringBinding_; }
  // Every remote call goes through it; null until bindToServer.
  RemoteWorker* Remote() { return worker_.get(); }
  // Ends the worker without waiting for a call still on its way for long.
  void StopRemote();

 private:
  HINSTANCE instance_;
  HWND mainWindow_ = nullptr;
  win32::RegistryStore store_{HKEY_CURRENT_USER, kSettingsSubkey};
  ClientSettings settings_;
  std::string stringBinding_;
  std::unique_ptr<RemoteWorker> worker_;
};

}  // namespace farpad
