// Windows-side test helpers for farplug.
#include "farplug/tests/FarplugTestSupport.h"

#include <winsock2.h>
#include <tlhelp32.h>

#include <cstdio>
#include <stdexcept>

#include "rpc/protocol/RemoteControl.h"
#include "host/PlayerMessages.h"
#include "farplug/core/ServerSettings.h"
#include "tools/standin/StandInCommands.h"
#include "tools/testkit/Paths.h"
#include "tools/testkit/Wait.h"
#include "tools/testkit/WindowQuery.h"

namespace farplug_test {

// The build's plug-ins folder is passed through WindowsPath. PluginFile below appends the DLL name
// to it with a backslash separator.
std::string PluginsDir() { return WindowsPath(FARPLUG_PLUGINS_DIR); }
std::string PluginFile() { return PluginsDir() + "\\gen_farplug.dll"; }

// RegDeleteKeyA removes only a key that has no subkeys. The result is ignored, so deleting a key
// that is already absent passes silently.
void DeleteSettingsKey() { RegDeleteKeyA(HKEY_CURRENT_USER, farplug::kSettingsKey); }

void StoreSettings(std::optional<DWORD> enabled, std::optional<DWORD> portNumber) {
  // The key is deleted first so that a value passed as nullopt is really absent afterwards, not
  // left over from an earlier test.
  DeleteSettingsKey();
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, farplug::kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    // Throws so that a test stops before it relies on values that were never written.
    throw std::runtime_error("cannot create the settings key");
  }
  // Each optional is written only when it holds a value. The pair list lets one loop handle both
  // value names.
  for (auto [name, value] : {std::pair{farplug::kEnabledValue, enabled},
                             std::pair{farplug::kPortNumberValue, portNumber}}) {
    if (value) {
      // Writes the four bytes of the DWORD with type REG_DWORD. The result of the write is not
      // checked.
      RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value), 4);
    }
  }
  RegCloseKey(key);
}

StoredSettings ReadStoredSettings() {
  StoredSettings stored;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, farplug::kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    // A key that cannot be opened for reading yields the default StoredSettings: keyExists false,
    // an empty class and no values.
    return stored;
  }
  stored.keyExists = true;
  char keyClass[64] = {};
  DWORD classSize = sizeof keyClass;
  // Only the class string is asked for. On success classSize holds its length without the
  // terminating zero, so assign keeps exactly those characters.
  if (RegQueryInfoKeyA(key, keyClass, &classSize, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    stored.keyClass.assign(keyClass, classSize);
  }
  for (auto [name, field] : {std::pair{farplug::kEnabledValue, &stored.enabled},
                             std::pair{farplug::kPortNumberValue, &stored.portNumber}}) {
    // size starts at 4, so a larger value makes the query fail. A value is kept only when the
    // query succeeds, the type is REG_DWORD and exactly four bytes came back.
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && size == 4) {
      *field = value;
    }
  }
  RegCloseKey(key);
  return stored;
}

int ThreadsAtPriority(int priority) {
  // The snapshot holds every thread in the system, so the loop filters it down to this process.
  // The function returns -1 only when the snapshot itself fails.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  THREADENTRY32 entry = {};
  // dwSize must be set before Thread32First, or the enumeration does not start.
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
    // A thread that cannot be opened is skipped and not counted, so the count can be lower than
    // the number of threads really at that priority.
    if (thread == nullptr) continue;
    if (GetThreadPriority(thread) == priority) ++count;
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
  return count;
}

bool PortIsFree(uint16_t port) {
  WSADATA data;
  // WSAStartup and WSACleanup are paired inside the function, so it can be called without any
  // other socket setup.
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  // The port counts as free only when both bind on every address and listen succeed. The socket is
  // closed at once, so the port is free again when this returns.
  const bool free = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    listen(s, 1) == 0;
  closesocket(s);
  WSACleanup();
  return free;
}

uint16_t FreePort() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  // Binding to port 0 lets the system pick an unused port, and getsockname reads that port back.
  // Once the socket closes, nothing reserves the port, so another listener could take it before
  // the caller does.
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int size = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  closesocket(s);
  WSACleanup();
  return ntohs(address.sin_port);
}

Client::Client(uint16_t port) {
  rpc::BindingFromStringBinding("ncacn_ip_tcp:127.0.0.1[" + std::to_string(port) + "]", binding_);
}

uint32_t Client::FileList(std::string& text, uint32_t& bufferSize) {
  remote::RemoteFileList list;
  const uint32_t status = client_.RemoteGetFileList(binding_, &list);
  // bufferSize is reported even when no block came back, so a caller can check it on a failed
  // listing too.
  bufferSize = list.bufferSize;
  text.clear();
  if (list.fileNames != nullptr) {
    size_t length = 0;
    while (length < list.bufferSize && list.fileNames[length] != 0) ++length;
    text.assign(reinterpret_cast<const char*>(list.fileNames), length);
    remote::RemoteFree(list.fileNames);
  }
  return status;
}

std::optional<int32_t> VersionThroughPlugin(uint16_t port) {
  try {
    Client client(port);
    // Either the constructor or the call can throw. Both become nullopt, and the client is
    // destroyed when the try block ends.
    return client.Calls().RemoteSendMessage(host::kMsgPlayer, 0, host::kIpcGetVersion);
  } catch (const rpc::RpcException&) {
    return std::nullopt;
  }
}

bool WaitUntilServing(uint16_t port) {
  // A listing never waits for the player's window, whose thread may be the caller's.
  return WaitUntil(
      [&] {
        try {
          Client client(port);
          std::string text;
          uint32_t bufferSize = 0;
          client.FileList(text, bufferSize);
          return true;
        } catch (const rpc::RpcException&) {
          return false;
        }
      },
      kPatienceMs, 50);
}

std::optional<ConfigDialog> ConfigDialog::Open(HWND player) {
  // The process id is taken before posting, so the search below only looks at windows of the
  // player's process. "#32770" is the system dialog class, which keeps out other windows with the
  // same title.
  const DWORD processId = WindowProcessId(player);
  // Posted: the player's thread stays in the modal dialog until it closes.
  PostMessageA(player, host::kMsgCommand, kStandInConfigureGeneral, 0);
  HWND found = nullptr;
  WaitUntil([&] {
    found = FindTitledWindow(processId, "Remote Control Configuration");
    return found != nullptr && ClassName(found) == "#32770";
  });
  // The WaitUntil result is not used. Only a window that was never found gives nothing.
  if (found == nullptr) return std::nullopt;
  return ConfigDialog(found);
}

bool ConfigDialog::Checked() const {
  // The control is read as a button. A BST_INDETERMINATE state reads as unchecked.
  return SendMessageA(GetDlgItem(dialog_, 1000), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void ConfigDialog::SetChecked(bool checked) const {
  SendMessageA(GetDlgItem(dialog_, 1000), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::string ConfigDialog::PortText() const { return WindowText(GetDlgItem(dialog_, 1003)); }

void ConfigDialog::SetPortText(const std::string& text) const {
  // WM_SETTEXT is sent, not posted, so text.c_str() stays valid for as long as the control reads
  // it.
  SendMessageA(GetDlgItem(dialog_, 1003), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void ConfigDialog::Click(int id) const {
  SendMessageA(GetDlgItem(dialog_, id), BM_CLICK, 0, 0);
}

void ConfigDialog::PressEscape() const {
  HWND edit = GetDlgItem(dialog_, 1003);
  // The key messages are posted to the edit control rather than sent. That way they pass through
  // the dialog's own message loop, as typed keys would.
  PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  PostMessageA(edit, WM_KEYUP, VK_ESCAPE, 0xC0010001);
}

bool ConfigDialog::Closed() const {
  // True once the handle no longer names a window. False if the dialog still exists when WaitUntil
  // gives up.
  return WaitUntil([&] { return !IsWindow(dialog_); });
}

std::vector<std::string> SearchCurrentFolder(const char* pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern, &data);
  // A pattern that matches nothing gives an empty vector. Otherwise the first name comes from
  // FindFirstFileA, before any FindNextFileA call.
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(data.cFileName);
  while (FindNextFileA(find, &data));
  FindClose(find);
  return names;
}

std::string ListTextOfCurrentFolder() {
  std::string text;
  const std::vector<std::string> playlists = SearchCurrentFolder("*.m3u");
  const std::vector<std::string> music = SearchCurrentFolder("*.mp*");
  // Playlist names are joined with line feeds and none after the last. If any music matched, one
  // line feed follows, then each music name ends with its own. For example, a.m3u and c.mp3 give
  // "a.m3u\nc.mp3\n", and c.mp3 alone gives "\nc.mp3\n".
  for (size_t i = 0; i < playlists.size(); ++i) text += (i ? "\n" : "") + playlists[i];
  if (!music.empty()) text += "\n";
  for (const std::string& name : music) text += name + "\n";
  return text;
}

namespace {

constexpr char kHostClass[] = "FarplugTestHost";
using GetRecord = host::GeneralPurposePluginRecord*(__cdecl*)();

}  // namespace

InProcessPlayer::InProcessPlayer(const std::string& pluginFile) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kHostClass;
  RegisterClassA(&wc);
  // `this` is passed as creation data so that WindowProc can attach the object at WM_NCCREATE. The
  // window exists before the DLL loads, so its handle can go into the record.
  window_ = CreateWindowExA(0, kHostClass, "farplug test host", WS_OVERLAPPED, 0, 0, 100, 100,
                            nullptr, nullptr, wc.hInstance, this);
  module_ = LoadLibraryA(pluginFile.c_str());
  if (module_ == nullptr) throw std::runtime_error("cannot load " + pluginFile);
  // The detour through void(*)() converts the FARPROC into the getter's function-pointer type.
  auto get = reinterpret_cast<GetRecord>(
      reinterpret_cast<void (*)()>(GetProcAddress(module_, host::kGeneralPurposeExport)));
  if (get == nullptr) throw std::runtime_error("no export in " + pluginFile);
  record_ = get();
  // The record is filled with the host window and the module handle before Initialize, which is
  // what the plug-in reads at start-up.
  record_->hostWindow = window_;
  record_->moduleHandle = module_;
}

InProcessPlayer::~InProcessPlayer() {
  // The plug-in shuts down while its module is still loaded and the host window still exists. Only
  // then is the module unloaded and the window destroyed.
  Shutdown();
  if (module_ != nullptr) FreeLibrary(module_);
  DestroyWindow(window_);
}

int InProcessPlayer::Initialize() { return record_->initialize(); }

void InProcessPlayer::Shutdown() {
  // shutdown runs at most once, whether Shutdown is called by a test, by the destructor or by
  // both.
  if (shutDown_ || record_ == nullptr) return;
  shutDown_ = true;
  record_->shutdown();
}

LRESULT InProcessPlayer::Answer(UINT message, WPARAM wParam, LPARAM lParam) {
  // The answer depends on all three arguments, so a test can tell a forwarded reply from any
  // other. For example, message 1024, wParam 2 and lParam 1 give 3072 + 10 + 7 = 3089.
  return static_cast<LRESULT>(message * 3 + wParam * 5 + static_cast<WPARAM>(lParam) * 7);
}

std::vector<std::string> InProcessPlayer::Received() const {
  // Returns a copy taken under the same mutex that WindowProc appends under.
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

LRESULT CALLBACK InProcessPlayer::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  // WM_NCCREATE arrives before CreateWindowExA returns. Messages that come earlier find no object
  // and go to DefWindowProcA.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<InProcessPlayer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // The command message and every message from WM_USER to 0x7FFF are logged as decimal "message
  // wParam lParam" and answered with Answer. Everything else gets the default handling.
  if (self != nullptr && (message == host::kMsgCommand || (message >= WM_USER && message <= 0x7FFF))) {
    char line[64];
    std::snprintf(line, sizeof line, "%u %lu %ld", message, static_cast<unsigned long>(wParam),
                  static_cast<long>(lParam));
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->received_.push_back(line);
    return Answer(message, wParam, lParam);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace farplug_test
