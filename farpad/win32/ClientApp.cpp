// CClientApp: the start sequence, the registry settings, the binding and the window's place.
#include "farpad/win32/ClientApp.h"

#include "farpad/core/BindingService.h"
#include "farpad/core/WindowPlace.h"
#include "farpad/win32/Messages.h"
#include "farpad/win32/MiniPlayerDlg.h"

namespace farpad {

namespace {

// A call still out when the window closes is left to end by itself (the process ends with the
// window anyway); a call about to finish is given this long to do so cleanly.
constexpr auto kStopWait = std::chrono::milliseconds(300);

ScreenRect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info)) {
    reinterpret_cast<std::vector<MonitorArea>*>(list)->push_back(
        {FromRect(info.rcMonitor), FromRect(info.rcWork)});
  }
  return TRUE;
}

class Win32Window final : public PlacedWindow {
 public:
  explicit Win32Window(HWND window) : window_(window) {}

  ScreenRect WindowRect() const override {
    RECT r = {};
    GetWindowRect(window_, &r);
    return FromRect(r);
  }
  ScreenRect NormalRect() const override {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(window_, &placement);
    return FromRect(placement.rcNormalPosition);
  }
  void MoveTo(int left, int top) override {
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  std::vector<MonitorArea> Monitors() const override {
    std::vector<MonitorArea> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
  }

 private:
  HWND window_;
};

}  // namespace

CClientApp::CClientApp(HINSTANCE instance) : instance_(instance) {}

int CClientApp::Run() {
  readClientSettings();
  settings_.portText = MakePortText(settings_.portNumber);
  CMiniPlayerDlg mainDialog(*this);
  mainDialog.DoModal(nullptr);
  mainWindow_ = nullptr;
  StopRemote();
  return 0;
}

void CClientApp::readClientSettings() { farpad::readClientSettings(store_, settings_); }

void CClientApp::bindToServer() {
  rpc::RpcBinding clientBinding;
  rpc::StringBindingCompose("", settings_.protocolSequence, settings_.host, settings_.portText,
                            "", stringBinding_);
  rpc::BindingFromStringBinding(stringBinding_, clientBinding);
  const HWND window = mainWindow_;
  worker_ = std::make_unique<RemoteWorker>(
      std::make_unique<BindingService>(std::move(clientBinding)),
      [window] { PostMessageA(window, WM_REMOTE_RESULTS, 0, 0); });
}

void CClientApp::StopRemote() {
  if (worker_) worker_->Stop(kStopWait);
}

void CClientApp::storeConnectionSettings() { farpad::storeConnectionSettings(store_, settings_); }

void CClientApp::storeWindowPosition(int top, int left) {
  farpad::storeWindowPosition(store_, top, left);
}

void CClientApp::restoreWindowPosition(HWND window) {
  // The stored corner is the normal rectangle's as GetWindowPlacement reported it, so it is read
  // back through the same report, never taken as screen coordinates.
  Win32Window placed(window);
  PlaceAtReportedCorner(placed, settings_.horizPosition, settings_.vertPosition);
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CClientApp::restoreMinimizedWindowPosition(HWND window) {
  // SetWindowPlacement reads the rectangle in the coordinates GetWindowPlacement reports, and
  // moves a rectangle off every monitor onto one by itself.
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return;
  RECT& normal = placement.rcNormalPosition;
  OffsetRect(&normal, settings_.horizPosition - normal.left, settings_.vertPosition - normal.top);
  placement.showCmd = SW_SHOWMINNOACTIVE;
  placement.flags = 0;
  SetWindowPlacement(window, &placement);
}

}  // namespace farpad
