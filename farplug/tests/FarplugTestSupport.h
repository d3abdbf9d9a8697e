// Windows-side test helpers for farplug: its settings key, free ports, RPC clients, the
// settings dialog of a running player, the listing rules, and a host that loads the plug-in.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "rpc/runtime/RemoteControlClient.h"
#include "rpc/runtime/RpcClient.h"
#include "host/PluginRecords.h"
#include "tools/testkit/ScratchFolder.h"

namespace farplug_test {

// The plug-ins folder that holds gen_farplug.dll alone, and the file itself (Windows paths).
std::string PluginsDir();
std::string PluginFile();

// The settings key of the current user, as the tests set it up and read it back.
struct StoredSettings {
  bool keyExists = false;
  std::string keyClass;
  std::optional<DWORD> enabled, portNumber;  // only values stored as REG_DWORD
};
void DeleteSettingsKey();
void StoreSettings(std::optional<DWORD> enabled, std::optional<DWORD> portNumber);
StoredSettings ReadStoredSettings();

// How many threads of this process run at this priority.
int ThreadsAtPriority(int priority);

// Whether this process could listen on the port right now.
bool PortIsFree(uint16_t port);

// A TCP port nobody listens on at the moment of asking.
uint16_t FreePort();

// One client binding to the loopback port; every call may throw rpc::RpcException.
class Client {
 public:
  explicit Client(uint16_t port);
  remote::RemoteControlClient& Calls() { return client_; }
  rpc::RpcBinding& Binding() { return binding_; }
  // RemoteGetFileList's status and the text up to its zero; the block is freed here.
  uint32_t FileList(std::string& text, uint32_t& bufferSize);

 private:
  rpc::RpcBinding binding_;
  remote::RemoteControlClient client_{binding_};
};

// The player's version word through RemoteSendMessage, or nothing when the call fails.
std::optional<int32_t> VersionThroughPlugin(uint16_t port);
// The listener opens its endpoint a moment after initialize has returned: waits for it by
// asking for a listing.
bool WaitUntilServing(uint16_t port);

// Dialog 101 of the plug-in as a running player shows it; controls are driven with messages,
// as an automation tool would.
class ConfigDialog {
 public:
  // Asks the player to configure its first general-purpose plug-in and waits for the dialog.
  static std::optional<ConfigDialog> Open(HWND player);
  bool Checked() const;
  void SetChecked(bool checked) const;
  std::string PortText() const;
  void SetPortText(const std::string& text) const;
  bool Shown() const { return IsWindow(dialog_) != FALSE; }
  void Click(int id) const;
  void PressEscape() const;
  // Waits until the dialog has gone.
  bool Closed() const;

 private:
  explicit ConfigDialog(HWND dialog) : dialog_(dialog) {}
  HWND dialog_;
};

// The names the platform's search yields for a pattern in the current folder, in its order.
std::vector<std::string> SearchCurrentFolder(const char* pattern);
// The list text the listing rules give for what those searches yield.
std::string ListTextOfCurrentFolder();

// A player of our own inside the test process: a window on this thread that records what it
// is sent, and gen_farplug.dll loaded, filled in and initialized as the player does it.
class InProcessPlayer {
 public:
  explicit InProcessPlayer(const std::string& pluginFile = PluginFile());
  ~InProcessPlayer();
  InProcessPlayer(const InProcessPlayer&) = delete;
  InProcessPlayer& operator=(const InProcessPlayer&) = delete;

  host::GeneralPurposePluginRecord* Record() const { return record_; }
  // Hands the plug-in another window as the player's, before Initialize.
  void UseWindow(HWND window) { record_->hostWindow = window; }
  HWND Window() const { return window_; }
  int Initialize();
  void Shutdown();
  // What the window answers for a message in the player's range.
  static LRESULT Answer(UINT message, WPARAM wParam, LPARAM lParam);
  std::vector<std::string> Received() const;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  HMODULE module_ = nullptr;
  host::GeneralPurposePluginRecord* record_ = nullptr;
  bool shutDown_ = false;
  mutable std::mutex mutex_;
  std::vector<std::string> received_;
};

}  // namespace farplug_test
