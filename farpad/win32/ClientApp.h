// CClientApp: farpad's application object: settings, the one RPC binding, the main window's place.
#pragma once

#include <windows.h>

#include <string>

#include "rpc/runtime/RemoteControlClient.h"
#include "rpc/runtime/RpcClient.h"
#include "farpad/core/ClientSettings.h"
#include "farpad/core/PlayerPanel.h"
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
  // The mini-player while it is open; the preferences send it their apply message.
  HWND MainWindow() const { return mainWindow_; }
  void SetMainWindow(HWND window) { mainWindow_ = window; }

  void readClientSettings();
  // Makes clientBinding from the settings; results are not examined and nothing is sent.
  void bindToServer();
  void storeConnectionSettings();
  void storeWindowPosition(int top, int left);
  void restoreWindowPosition(HWND window);

  // The implicit binding of procedures 0, 2 and 3; procedure 1 is handed it explicitly.
  rpc::RpcBinding& clientBinding() { return clientBinding_; }
  const std::string& StringBinding() const { return stringBinding_; }
  // The RemoteControl calls on clientBinding; every failure throws rpc::RpcException.
  remote::RemoteControlClient& Remote() { return remote_; }
  // The same calls as the mini-player's poll and buttons see them.
  RemotePlayer& Player() { return player_; }

 private:
  class BindingPlayer final : public RemotePlayer {
   public:
    explicit BindingPlayer(remote::RemoteControlClient& remote) : remote_(remote) {}
    int32_t SendMessage(int32_t message, int32_t wParam, int32_t lParam) override {
      return remote_.RemoteSendMessage(message, wParam, lParam);
    }

   private:
    remote::RemoteControlClient& remote_;
  };

  HINSTANCE instance_;
  HWND mainWindow_ = nullptr;
  win32::RegistryStore store_{HKEY_CURRENT_USER, kSettingsSubkey};
  ClientSettings settings_;
  std::string stringBinding_;
  rpc::RpcBinding clientBinding_;
  remote::RemoteControlClient remote_{clientBinding_};
  BindingPlayer player_{remote_};
};

}  // namespace farpad
