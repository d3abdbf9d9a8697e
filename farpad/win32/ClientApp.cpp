// CClientApp: the start sequence, the registry settings and the binding.
#include "farpad/win32/ClientApp.h"

#include "farpad/win32/MiniPlayerDlg.h"

namespace farpad {

CClientApp::CClientApp(HINSTANCE instance) : instance_(instance) {}

int CClientApp::Run() {
  readClientSettings();
  settings_.portText = MakePortText(settings_.portNumber);
  CMiniPlayerDlg mainDialog(*this);
  mainDialog.DoModal(nullptr);
  mainWindow_ = nullptr;
  return 0;
}

void CClientApp::readClientSettings() { farpad::readClientSettings(store_, settings_); }

void CClientApp::bindToServer() {
  rpc::StringBindingCompose("", settings_.protocolSequence, settings_.host, settings_.portText,
                            "", stringBinding_);
  rpc::BindingFromStringBinding(stringBinding_, clientBinding_);
}

void CClientApp::storeConnectionSettings() { farpad::storeConnectionSettings(store_, settings_); }

void CClientApp::storeWindowPosition(int top, int left) {
  farpad::storeWindowPosition(store_, top, left);
}

void CClientApp::restoreWindowPosition(HWND window) {
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return;
  const RECT& normal = placement.rcNormalPosition;
  SetWindowPos(window, HWND_TOP, settings_.horizPosition, settings_.vertPosition,
               normal.right - normal.left, normal.bottom - normal.top, SWP_NOACTIVATE);
}

}  // namespace farpad
