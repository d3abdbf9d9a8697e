// The shared speaker-window frame.
#include "boomvis/win32/SpeakerFrame.h"

#include <windowsx.h>

#include "boomvis/win32/PrivateMessages.h"
#include "boomvis/win32/SettingsSheet.h"
#include "boomvis/win32/SpeakerArt.h"
#include "boomvis/win32/resource.h"
#include "common/win32/Handles.h"

namespace vis {

HWND windowOf(const SpeakerFrame& frame, Side side) { return frame.window(side); }

SpeakerArt::SpeakerArt(SpeakerFrame& frame) : frame_(frame) { frame.attach(*this); }

void SpeakerArt::refresh() {
  paintWindow(Side::Left);
  paintWindow(Side::Right);
}

void SpeakerArt::paintWindow(Side side) {
  const HWND window = frame_.window(side);
  if (!window) return;
  const win32::WindowDc dc(window);
  if (dc) paintSpeaker(side, dc.get());
}

SpeakerFrame::SpeakerFrame(ModuleKind kind, host::VisModule& record, HOOKPROC hookProc)
    : traits_(traitsOf(kind)),
      record_(record),
      hookProc_(hookProc),
      slots_{{*this, Side::Left}, {*this, Side::Right}},
      settings_(defaultSettings(kind)) {}

IniSettingsStore SpeakerFrame::settingsFile() const {
  return IniSettingsStore::Beside(record_.moduleHandle);
}

void SpeakerFrame::loadSettings() { settings_ = vis::loadSettings(traits_.kind, settingsFile()); }

void SpeakerFrame::saveSettings() {
  IniSettingsStore file = settingsFile();
  vis::saveSettings(traits_.kind, settings_, file);
}

void SpeakerFrame::configure() { showSettingsSheet(*this); }

int SpeakerFrame::initialize() {
  // A sheet opened while the module was stopped may still be open: what it shows is what
  // runs, so the file is not read under its edits.
  const bool readFile = !sheetShowsSettings(*this);
  if (traits_.settingsBeforeHost) {
    if (readFile) loadSettings();
    hostWindow_ = record_.hostWindow;
  } else {
    hostWindow_ = record_.hostWindow;
    if (readFile) loadSettings();
  }
  state_.resetPrevious();
  if (!createWindows()) return fail(traits_.windowsFailure);
  if (traits_.showBeforeHook) showAndRaise();
  art_->shapeWindows();
  if (!installHook()) return fail(traits_.hookFailure);
  // The player may have moved between the windows' creation and the hook.
  followHost();
  if (!art_->prepare()) return fail(traits_.displayFailure);
  drawingReady_ = true;
  if (!traits_.showBeforeHook) showAndRaise();
  running_ = true;
  return 0;
}

int SpeakerFrame::render() {
  art_->render({record_.spectrumData, record_.channelCount});
  return 0;
}

void SpeakerFrame::shutdown() {
  // An open sheet goes first, while the module still runs: its changes are all in the live
  // settings, saved below, and nothing of the library is left on screen once the player may
  // unload it.
  closeSettingsSheet(*this);
  running_ = false;
  saveSettings();
  tearDown(false);
}

// shutdown's steps 3 to 6, also after a failed start. Quietly: without the quit message of a
// destroyed window, which after a failed start would reach a thread the player never meant
// to end.
void SpeakerFrame::tearDown(bool quietly) {
  if (const HHOOK hook = hook_.exchange(nullptr)) UnhookWindowsHookEx(hook);
  drawingReady_ = false;
  art_->release();
  for (int i = 0; i < 2; ++i) {
    const HWND window = windows_[i].exchange(nullptr);
    if (!window) continue;
    if (quietly) slots_[i].Detach();
    DestroyWindow(window);
  }
  if (classRegistered_) {
    UnregisterClassA(traits_.descriptionText, record_.moduleHandle);
    classRegistered_ = false;
  }
}

SpeakerLayout SpeakerFrame::currentLayout() const {
  RECT host = {};
  GetWindowRect(hostWindow_, &host);
  return vis::layoutSpeakers(traits_.kind, {host.left, host.top, host.right, host.bottom});
}

bool SpeakerFrame::createWindows() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = win32::BaseWindow::Procedure;
  wc.hInstance = record_.moduleHandle;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = traits_.descriptionText;
  if (!RegisterClassA(&wc)) return false;
  classRegistered_ = true;

  const SpeakerLayout layout = currentLayout();
  state_.setGeometry(layout.width, layout.height);
  const Point places[2] = {layout.left, layout.right};
  for (Side side : {Side::Left, Side::Right}) {
    const int i = static_cast<int>(side);
    windows_[i] = slots_[i].create(traits_.descriptionText, places[i], layout.width,
                                   layout.height, hostWindow_, record_.moduleHandle);
    if (!windows_[i].load()) return false;
  }
  return true;
}

// The player window's messages arrive on the thread that owns it: a hook on that thread alone
// sees them all, and loads the library into no other program. Without a valid player window
// there is no such thread, and a hook for thread 0 would be one for the whole desktop.
bool SpeakerFrame::installHook() {
  const DWORD thread = GetWindowThreadProcessId(hostWindow_, nullptr);
  if (thread == 0) return false;
  hook_ = SetWindowsHookExA(WH_CALLWNDPROC, hookProc_, record_.moduleHandle, thread);
  return hook_.load() != nullptr;
}

void SpeakerFrame::showAndRaise() {
  for (const auto& window : windows_) ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(hostWindow_);
}

// The failure box, then everything the failed start had made is undone, so that the module
// can be started again.
int SpeakerFrame::fail(const char* text) {
  MessageBoxA(record_.hostWindow, text, traits_.caption, MB_OK | MB_ICONWARNING);
  tearDown(true);
  hostWindow_ = nullptr;
  return 1;
}

void SpeakerFrame::followHost() {
  const SpeakerLayout layout = currentLayout();
  const Point places[2] = {layout.left, layout.right};
  HWND told = nullptr;
  for (int i = 0; i < 2; ++i) {
    const HWND window = windows_[i].load();
    if (!window) continue;
    // Asynchronous from another thread: the player never waits for the module's thread, which
    // takes the move before the message posted below.
    SetWindowPos(window, nullptr, places[i].x, places[i].y, layout.width, layout.height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    if (!told) told = window;
  }
  if (told) {
    PostMessageA(told, kGeometryChanged, static_cast<WPARAM>(layout.width),
                 static_cast<LPARAM>(layout.height));
  }
}

void SpeakerFrame::onGeometryChanged(int32_t width, int32_t height) {
  // A player dragged or sized posts many; only the newest counts.
  for (const auto& slot : windows_) {
    MSG newer;
    const HWND window = slot.load();
    while (window && PeekMessageA(&newer, window, kGeometryChanged, kGeometryChanged, PM_REMOVE)) {
      width = static_cast<int32_t>(newer.wParam);
      height = static_cast<int32_t>(newer.lParam);
    }
  }
  state_.setGeometry(width, height);
  if (drawingReady()) art_->refresh();
}

LRESULT SpeakerFrame::hostMoveHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (call->hwnd == hostWindow_.load(std::memory_order_relaxed) &&
        (call->message == WM_MOVE || call->message == WM_SIZE)) {
      followHost();
    }
  }
  return CallNextHookEx(hook_.load(std::memory_order_relaxed), code, wParam, lParam);
}

HWND SpeakerFrame::SpeakerWindow::create(const char* className, Point at, int width, int height,
                                         HWND owner, HINSTANCE instance) {
  return CreateObjectWindow(0, className, "", WS_POPUP, at.x, at.y, width, height, owner, nullptr,
                            instance);
}

LRESULT SpeakerFrame::SpeakerWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const std::optional<LRESULT> result =
          frame_.onMessage(Handle(), side_, message, wParam, lParam)) {
    return *result;
  }
  return BaseWindow::OnMessage(message, wParam, lParam);
}

void SpeakerFrame::SpeakerWindow::PaintContent(HDC dc, const RECT&) {
  frame_.paintContent(side_, dc);
}

std::optional<LRESULT> SpeakerFrame::onMessage(HWND window, Side side, UINT message,
                                               WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      // The player ends the visualization when its thread finds this, and calls shutdown.
      windows_[static_cast<int>(side)].compare_exchange_strong(window, nullptr);
      PostQuitMessage(0);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      PostMessageA(hostWindow_, message, wParam, lParam);
      break;
    case WM_COMMAND:
      onCommand(window, LOWORD(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      SetForegroundWindow(hostWindow_);
      if (drawingReady()) art_->leftClick();
      break;
    case WM_RBUTTONDOWN:
      onRightButton(window, lParam);
      return 0;
    case kShowSettingsSheet:
      if (running()) showSettingsSheet(*this);
      return 0;
    case kSheetChanged:
      applySheetChange(static_cast<SheetChange>(wParam), static_cast<int>(lParam));
      return 0;
    case kGeometryChanged:
      onGeometryChanged(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
      return 0;
    default:
      break;
  }
  return std::nullopt;
}

void SpeakerFrame::paintContent(Side side, HDC dc) {
  if (!drawingReady()) return;
  art_->paintSpeaker(side, dc);
  // Digital and Analog start both windows' levels from nothing when one is painted, so both
  // are painted whole on their own surfaces: the other window, and this one beyond the part
  // that needed painting, would otherwise keep a bar or lamps above their level and skip a
  // fall-off step.
  if (art_->paintResetsBothLevels()) {
    art_->paintWindow(Side::Left);
    art_->paintWindow(Side::Right);
  }
}

void SpeakerFrame::onCommand(HWND window, UINT command) {
  switch (command) {
    case IDM_EXIT_PLUGIN:
      DestroyWindow(window);
      break;
    case IDM_PROPERTIES:
      showSettingsSheet(*this);
      break;
    case IDM_ABOUT:
      showAbout();
      break;
    default:
      break;
  }
}

void SpeakerFrame::onRightButton(HWND window, LPARAM lParam) {
  const win32::Menu menu(LoadMenuA(record_.moduleHandle, MAKEINTRESOURCEA(IDM_SPEAKER)));
  if (!menu) return;
  POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(window, &at);
  TrackPopupMenu(GetSubMenu(menu.get(), 0), TPM_LEFTBUTTON, at.x, at.y, 0, window, nullptr);
}

HWND SpeakerFrame::anyWindow() const {
  const HWND left = window(Side::Left);
  return left ? left : window(Side::Right);
}

bool SpeakerFrame::onModuleThread() const {
  const HWND window = anyWindow();
  return window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

bool SpeakerFrame::requestSettingsSheet() {
  const HWND window = anyWindow();
  return window && PostMessageA(window, kShowSettingsSheet, 0, 0);
}

void SpeakerFrame::sheetChanged(SheetChange change, int which) {
  if (!running()) return;
  if (onModuleThread()) {
    applySheetChange(change, which);
  } else if (const HWND window = anyWindow()) {
    PostMessageA(window, kSheetChanged, static_cast<WPARAM>(change), which);
  }
}

void SpeakerFrame::applySheetChange(SheetChange change, int which) {
  if (!drawingReady()) return;
  if (change == SheetChange::Color) {
    art_->colorChanged(which);
  } else {
    art_->refresh();
  }
}

void SpeakerFrame::showAbout() {
  MessageBoxA(hostWindow_, traits_.aboutText, traits_.caption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace vis
