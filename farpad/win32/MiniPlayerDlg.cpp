// CMiniPlayerDlg: opening, the poll timer, the buttons, the wheel, and the window's place.
#include "farpad/win32/MiniPlayerDlg.h"

#include "host/PlayerMessages.h"
#include "farpad/core/MiniPlayerLayout.h"
#include "farpad/core/PlayerPanel.h"
#include "farpad/win32/FilePickerDlg.h"
#include "farpad/win32/ProgramTitle.h"
#include "farpad/win32/resource.h"
#include "farpad/win32/Messages.h"

namespace farpad {

namespace {

constexpr COLORREF kTextColour = RGB(0, 198, 0);
constexpr COLORREF kBackgroundColour = RGB(0, 0, 0);
constexpr int kTimeFontHeight = 15;
constexpr int kStatusFontHeight = 9;
constexpr int kImageButtonIds[] = {IDC_RWD,  IDC_FWD,   IDC_VOLUP, IDC_VOLDOWN, IDC_PREV,
                                   IDC_PLAY, IDC_PAUSE, IDC_STOP,  IDC_NEXT,    IDC_FILE};

std::string LoadText(HINSTANCE instance, UINT id) {
  char text[256] = {};
  int length = LoadStringA(instance, id, text, sizeof text);
  return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

HFONT TerminalFont(int height) {
  return CreateFontA(height, 0, 0, 0, FW_THIN, FALSE, FALSE, FALSE, ANSI_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, "Terminal");
}

}  // namespace

CMiniPlayerDlg::CMiniPlayerDlg(CClientApp& app)
    : Dialog(app.Instance(), IDD_MINIPLAYER), app_(app), preferences_(app.Instance()) {}

bool CMiniPlayerDlg::OnInit() {
  app_.SetMainWindow(Handle());
  AppendSystemMenu();
  icon_ = LoadIconA(Instance(), MAKEINTRESOURCEA(IDI_FARPAD));
  SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageA(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  SetTimer(Handle(), kPollTimer, kPollPeriodMilliseconds, nullptr);
  PlaceControls();
  AttachImageButtons();
  backgroundBrush_.reset(CreateSolidBrush(kBackgroundColour));
  CreateFonts();
  app_.bindToServer();
  ShowText(IDC_TIME, "");
  ShowText(IDC_STATUS, statusText_);
  return true;
}

void CMiniPlayerDlg::AppendSystemMenu() {
  HMENU systemMenu = GetSystemMenu(Handle(), FALSE);
  if (!systemMenu) return;
  const struct {
    UINT stringId;
    UINT command;
  } entries[] = {{IDS_ABOUTBOX, IDM_ABOUTBOX}, {IDS_PREFERENCES, IDM_PREFERENCES}};
  for (const auto& entry : entries) {
    std::string text = LoadText(Instance(), entry.stringId);
    if (text.empty()) continue;
    AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(systemMenu, MF_STRING, entry.command, text.c_str());
  }
}

void CMiniPlayerDlg::PlaceControls() {
  // The pictures are drawn in pixels, so the window is laid out in pixels whatever the
  // template font's size on this machine.
  RECT frame = {0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_EXSTYLE)));
  SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  size_t count = 0;
  const TemplatePlace* places = MiniPlayerPlaces(count);
  for (size_t i = 0; i < count; ++i) {
    Rect pixels = ToPixels(places[i].units);
    SetWindowPos(Item(places[i].controlId), nullptr, pixels.left, pixels.top, pixels.width,
                 pixels.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CMiniPlayerDlg::AttachImageButtons() {
  for (size_t i = 0; i < imageButtons_.size(); ++i) {
    imageButtons_[i].Attach(Handle(), kImageButtonIds[i], Instance());
  }
}

void CMiniPlayerDlg::CreateFonts() {
  timeFont_.reset(TerminalFont(kTimeFontHeight));
  statusFont_.reset(TerminalFont(kStatusFontHeight));
  SendMessageA(Item(IDC_TIME), WM_SETFONT, reinterpret_cast<WPARAM>(timeFont_.get()), FALSE);
  SendMessageA(Item(IDC_STATUS), WM_SETFONT, reinterpret_cast<WPARAM>(statusFont_.get()), FALSE);
}

void CMiniPlayerDlg::ShowText(int controlId, const std::string& text) {
  std::string& shown = controlId == IDC_TIME ? timeText_ : statusText_;
  // Setting an unchanged text would only make the display flicker once a second.
  if (shown == text && ItemText(controlId) == text) return;
  shown = text;
  SetItemText(controlId, text);
}

// The calls go out on the worker; the display changes when their result comes back. A tick
// while the previous poll is still out asks nothing more.
void CMiniPlayerDlg::pollPlayer() {
  if (RemoteWorker* remote = app_.Remote()) remote->Poll();
}

void CMiniPlayerDlg::ShowPoll(const PollDisplay& display) {
  ShowText(IDC_STATUS, display.statusText);
  ShowText(IDC_TIME, display.timeText);
  SetTimer(Handle(), kPollTimer, display.periodMilliseconds, nullptr);
}

// Whether the server is reachable is known where the calls are made, so the worker decides
// whether the command goes out.
void CMiniPlayerDlg::sendPlayerCommand(uint32_t command) {
  if (RemoteWorker* remote = app_.Remote()) remote->Command(command);
}

void CMiniPlayerDlg::OnTimer(UINT_PTR) {
  // Results are taken here too, in case a notification was lost to a full message queue.
  OnRemoteResults();
  pollPlayer();
}

void CMiniPlayerDlg::OnRemoteResults() {
  RemoteWorker* remote = app_.Remote();
  if (!remote) return;
  // One at a time: a message box shown for one result lets the next ones be taken inside its
  // own message loop, still in order.
  while (std::optional<RemoteResult> result = remote->TakeResult()) OnRemoteResult(*result);
}

void CMiniPlayerDlg::OnRemoteResult(const RemoteResult& result) {
  if (result.request == RemoteRequest::kPoll) {
    ShowPoll(result.display);
    return;
  }
  if (picker_ && picker_->OnRemoteResult(result)) return;
  if (!result.failed) return;
  // The picker that asked has closed since, or the request was the picked file.
  if (result.request == RemoteRequest::kAddFile) {
    MessageBoxA(Handle(), "Exception error adding the file to the playlist.", kProgramTitle,
                MB_OK | MB_ICONEXCLAMATION);
  } else if (result.request == RemoteRequest::kClearPlaylist) {
    MessageBoxA(Handle(), "Exception error clearing the playlist.", kProgramTitle,
                MB_OK | MB_ICONEXCLAMATION);
  }
}

bool CMiniPlayerDlg::OnCommand(int id, int code, HWND control) {
  // Owner-drawn buttons report a quick second click as a double click: it is a click too.
  if (control && code != BN_CLICKED && code != BN_DOUBLECLICKED) return false;
  if (std::optional<uint32_t> command = CommandOfButton(id)) {
    sendPlayerCommand(*command);
    return true;
  }
  if (id == IDC_FILE) {
    OpenFilePicker();
    return true;
  }
  return Dialog::OnCommand(id, code, control);
}

void CMiniPlayerDlg::OnOK() {
  // Enter has no button to press here; the mini-player stays open.
}

void CMiniPlayerDlg::OnCancel() { End(IDCANCEL); }

void CMiniPlayerDlg::OnSysCommand(UINT command, bool& handled) {
  handled = true;
  switch (command & 0xFFF0) {
    case IDM_ABOUTBOX:
      OpenAboutBox();
      break;
    case IDM_PREFERENCES:
      OpenPreferences();
      break;
    default:
      handled = false;
  }
}

void CMiniPlayerDlg::OnMouseWheel(int delta) {
  // Read at every event, so a mode applied in the preferences acts at once. Wheel commands
  // have a bound of their own: a burst past it is dropped.
  std::optional<uint32_t> command = WheelCommand(app_.Settings().mouseWheelMode, delta);
  RemoteWorker* remote = app_.Remote();
  if (command && remote) remote->Wheel(*command);
}

void CMiniPlayerDlg::OnKeyDown(UINT key) {
  if (key == VK_HOME) sendPlayerCommand(host::kCmdPlay);
}

void CMiniPlayerDlg::OnClose() {
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  if (GetWindowPlacement(Handle(), &placement)) {
    app_.storeWindowPosition(placement.rcNormalPosition.top, placement.rcNormalPosition.left);
  }
  End(IDCANCEL);
}

void CMiniPlayerDlg::OnShowWindow(bool shown) {
  // A window shown minimised has no place on the screen yet: its normal rectangle is set once
  // the showing is over.
  if (shown && IsIconic(Handle())) {
    PostMessageA(Handle(), WM_RESTORE_MINIMIZED, 0, 0);
    return;
  }
  app_.restoreWindowPosition(Handle());
}

void CMiniPlayerDlg::OnDestroy() {
  KillTimer(Handle(), kPollTimer);
  // A call still out must not hold up the end of the program.
  app_.StopRemote();
}

HBRUSH CMiniPlayerDlg::OnCtlColor(HDC dc) {
  SetTextColor(dc, kTextColour);
  SetBkColor(dc, kBackgroundColour);
  return backgroundBrush_.get();
}

bool CMiniPlayerDlg::OnContextMenu(LPARAM point) {
  // Requests from the client area, and the menu key's (which reports no point), open
  // nothing; a right click on the title bar still opens the system menu.
  if (point == -1) return true;
  return SendMessageA(Handle(), WM_NCHITTEST, 0, point) == HTCLIENT;
}

bool CMiniPlayerDlg::OnPaint() {
  if (!IsIconic(Handle())) return false;
  win32::PaintScope paint(Handle());
  SendMessageA(Handle(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paint.dc()), 0);
  RECT client = {};
  GetClientRect(Handle(), &client);
  int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
  int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(paint.dc(), x, y, icon_);
  return true;
}

void CMiniPlayerDlg::OnDrawItem(const DRAWITEMSTRUCT& item) {
  for (const ImageButton& button : imageButtons_) {
    if (button.ControlId() == static_cast<int>(item.CtlID)) button.Draw(item);
  }
}

bool CMiniPlayerDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_SYSCOMMAND: {
      bool handled = false;
      OnSysCommand(static_cast<UINT>(wParam), handled);
      return handled;
    }
    case WM_MOUSEWHEEL:
      OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return false;
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam));
      return false;
    case WM_CLOSE:
      OnClose();
      return true;
    case WM_SHOWWINDOW:
      OnShowWindow(wParam != FALSE);
      return false;
    case WM_RESTORE_MINIMIZED:
      if (IsIconic(Handle())) app_.restoreMinimizedWindowPosition(Handle());
      return true;
    case WM_REMOTE_RESULTS:
      OnRemoteResults();
      return true;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      result = reinterpret_cast<LRESULT>(OnCtlColor(reinterpret_cast<HDC>(wParam)));
      return true;
    case WM_CONTEXTMENU:
      return OnContextMenu(lParam);
    case WM_PAINT:
      return OnPaint();
    case WM_QUERYDRAGICON:
      result = reinterpret_cast<LRESULT>(icon_);
      return true;
    case WM_DRAWITEM:
      OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      result = TRUE;
      return true;
    case WM_APPLY_PREFERENCES:
      result = applyPreferences();
      return true;
    default:
      return false;
  }
}

}  // namespace farpad
