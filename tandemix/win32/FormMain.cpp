// TMain: Tandemix's one window.
#include "tandemix/win32/FormMain.h"

#include <windowsx.h>
#include <shellapi.h>

#include <exception>
#include <vector>

#include "tandemix/win32/resource.h"
#include "tandemix/core/General.h"
#include "tandemix/core/Ipv4Subnets.h"
#include "tandemix/core/SocketErrorText.h"
#include "tandemix/core/MainLayout.h"
#include "tandemix/core/SocketState.h"
#include "tandemix/win32/FormFindServers.h"
#include "tandemix/win32/Messages.h"
#include "tandemix/win32/SocketAddress.h"
#include "common/win32/Boundary.h"
#include "common/win32/RegistryKey.h"

namespace {

// Window title; the trailing space is part of the text.
constexpr char kCaption[] = "Tandemix ";
// Starting outer size of the window, also its minimum tracking size in OnGetMinMaxInfo.
constexpr int kOuterWidth = 496;
constexpr int kOuterHeight = 420;

void Move(HWND control, const TRect& r) {
  MoveWindow(control, r.left, r.top, r.width, r.height, TRUE);
}

// Creates a visible child control at a throwaway 10 by 10 size; Relayout gives every control its
// real place.
HWND Child(HWND parent, HINSTANCE instance, const char* cls, const char* text, DWORD style,
           int id, DWORD exStyle = 0) {
  return CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

void Enable(HWND control, bool enabled) { EnableWindow(control, enabled ? TRUE : FALSE); }

void Show(HWND control, bool visible) { ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE); }

// An empty caption leaves the item's text as it is; only enabling always changes.
void ApplyItem(HMENU menu, UINT id, const TMenuItemState& item) {
  EnableMenuItem(menu, id, MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED));
  if (!item.caption.empty()) {
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<char*>(item.caption.c_str());
    SetMenuItemInfoA(menu, id, FALSE, &info);
  }
}

void Check(HMENU menu, UINT id, bool checked) {
  CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// A width of 0 with LR_DEFAULTSIZE gives the system's default icon size; otherwise the exact size
// asked for.
win32::Icon LoadMainIcon(HINSTANCE instance, int width, int height) {
  return win32::Icon(static_cast<HICON>(
      LoadImageA(instance, MAKEINTRESOURCEA(IDI_MAINICON), IMAGE_ICON, width, height,
                 width == 0 ? LR_DEFAULTSIZE : 0)));
}

// The settings key in the current user's registry.
win32::RegistryStore SettingsInRegistry() {
  // Opened for both reading and writing, since LoadSettings and SaveSettings share it.
  return win32::RegistryStore(HKEY_CURRENT_USER, kRegistryKey, nullptr, KEY_READ | KEY_WRITE);
}

}  // namespace

TMain::TMain(HINSTANCE instance) : instance_(instance) {
  // Each role gets references to the sockets, helpers and this window through its Platform struct,
  // so the members named there must outlive the roles.
  SyncClientRole::Platform client{Client, WinAmp, prompts_, shell_, waveOut_, *this, localAddress_};
  clientRole_ = std::make_unique<SyncClientRole>(client, options_, SelectDlg);
  SyncServerRole::Platform server{Server, Client, clientRows_, prompts_, *this, localAddress_};
  serverRole_ = std::make_unique<SyncServerRole>(server, options_, SelectDlg);

  // Every socket and finder callback goes through Guarded, so an exception thrown in a role is
  // shown as a message and does not escape into the callback that raised the event.
  Client.OnConnect = [this] { Guarded([&] { clientRole_->ClientConnect(); }); };
  Client.OnRead = [this] { Guarded([&] { clientRole_->ClientRead(); }); };
  Client.OnClose = [this] { Guarded([&] { clientRole_->ClientClose(); }); };
  Client.OnError = [this](int, const std::string& text) {
    Guarded([&] { clientRole_->ClientError(text); });
  };
  Server.OnAccept = [this](SyncSocket s) { Guarded([&] { serverRole_->ServerAccept(s); }); };
  Server.OnRead = [this](SyncSocket s) { Guarded([&] { serverRole_->ServerRead(s); }); };
  Server.OnClose = [this](SyncSocket s) { Guarded([&] { serverRole_->ServerClose(s); }); };
  Server.OnError = [this](int, const std::string& text) {
    Guarded([&] { serverRole_->ServerError(text); });
  };
  finder_.OnDone = [this](std::vector<FoundServer> servers) {
    Guarded([&] { FindServersDone(std::move(servers)); });
  };
}

// The window goes first, while its handlers and everything they use are still there.
TMain::~TMain() { Destroy(); }

template <typename Fn>
void TMain::Guarded(Fn&& handler) {
  // Any exception from the handler ends here; TellFailure turns it into a text and passes it to
  // OnException.
  try {
    handler();
  } catch (...) {
    win32::TellFailure([this](const char* text) { OnException(0, text); });
  }
}

// Only standard exceptions carry a text to show; nothing here throws any other kind.
void TMain::OnException(UINT, const char* text) {
  // An empty text shows nothing.
  if (*text) prompts_.ShowException(text);
}

bool TMain::Create() {
  // LoadIcon's size, without its sharing: the icons are ours to destroy.
  icon_ = LoadMainIcon(instance_, 0, 0);
  smallIcon_ = LoadMainIcon(instance_, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Procedure;
  wc.hInstance = instance_;
  wc.hIcon = icon_.get();
  wc.hIconSm = smallIcon_.get();
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kMainWindowClass;
  // Registration must succeed before the window can be created with this class; a second
  // registration in the same process fails and so does Create.
  if (!RegisterClassExA(&wc)) return false;

  // Until the window is made, menus_ owns the bar; if creation fails, the bar stays there.
  menus_ = CreateMainMenus();
  const int x = (GetSystemMetrics(SM_CXSCREEN) - kOuterWidth) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - kOuterHeight) / 2;
  if (!CreateObjectWindow(WS_EX_CONTROLPARENT, kMainWindowClass, kCaption,
                          WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y, kOuterWidth, kOuterHeight,
                          nullptr, menus_.bar.get(), instance_)) {
    return false;
  }
  menus_.bar.release();  // the window's now: destroyed with it
  // Made after the window exists, so the about box can have it as its owner.
  about_.Create(Handle());
  return true;
}

void TMain::CreateControls() {
  {
    const win32::WindowDc screen(nullptr);
    // Font height in pixels for 8 points at the screen's DPI, negative so it means character
    // height. At 96 DPI: MulDiv(8, 96, 72) = 11, so −11.
    font_.reset(CreateFontA(-MulDiv(8, GetDeviceCaps(screen.get(), LOGPIXELSY), 72), 0, 0, 0,
                            FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                            "MS Sans Serif"));
  }
  face_.reset(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));

  const HWND w = Handle();
  for (const ControlSpec& spec : Controls()) {
    // The divider is the only control made by its own class; all others come straight from the
    // spec table.
    const HWND control = spec.id == IDC_DIVIDER
                             ? splitter_.Create(w, instance_, IDC_DIVIDER)
                             : Child(w, instance_, spec.windowClass, spec.text, spec.style,
                                     spec.id, spec.exStyle);
    // Stores the handle in the member the spec names, so the table alone decides which member
    // holds which control.
    this->*spec.control = control;
    SetUpControl(spec.id, control);
  }

  // The font goes to every child once all of them exist, including any a control made for itself.
  for (HWND child = GetWindow(w, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  }

  // The tooltip is a popup owned by the window, made after the font loop, so it never takes the
  // controls' font.
  tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, w, nullptr,
                             instance_, nullptr);
  for (const HintSpec& hint : Hints()) AddHint(this->*hint.control, hint.hint);
}

// What a control needs right after it is made.
void TMain::SetUpControl(int id, HWND control) {
  switch (id) {
    case IDC_PORTUD:
      // The up-down's buddy is portEdit_, so the port edit must come before the up-down in
      // Controls(). Range 0 to 4096, starting at 4096.
      SendMessageA(control, UDM_SETBUDDY, reinterpret_cast<WPARAM>(portEdit_), 0);
      SendMessageA(control, UDM_SETRANGE32, 0, 4096);
      SendMessageA(control, UDM_SETPOS32, 0, 4096);
      break;
    case IDC_CLIENTLIST: {
      // One small image, the program icon, shared by every client row; its index goes to
      // clientRows_.
      smallImages_.reset(ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1));
      const int rowImage =
          ImageList_AddIcon(smallImages_.get(), smallIcon_ ? smallIcon_.get() : icon_.get());
      ListView_SetImageList(control, smallImages_.get(), LVSIL_SMALL);
      const struct {
        const char* caption;
        int width;
      } columns[] = {{"IP Address", 127}, {"Volume", 63}, {"Balance", 63}, {"Status", 127}};
      for (int c = 0; c < 4; ++c) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(columns[c].caption);
        column.cx = columns[c].width;
        column.iSubItem = c;
        SendMessageA(control, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
      }
      clientRows_.Attach(control, rowImage);
      break;
    }
    case IDC_VOLUMETRACKER:
      // Volume runs 0 to 100 in steps of 10, starting at 0.
      SendMessageA(control, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
      SendMessageA(control, TBM_SETPAGESIZE, 0, 10);
      SendMessageA(control, TBM_SETTICFREQ, 10, 0);
      SendMessageA(control, TBM_SETPOS, TRUE, 0);
      break;
    case IDC_BALANCETRACKER:
      // Balance runs 0 to 200, starting at 100 as the middle.
      SendMessageA(control, TBM_SETRANGE, FALSE, MAKELPARAM(0, 200));
      SendMessageA(control, TBM_SETPAGESIZE, 0, 20);
      SendMessageA(control, TBM_SETTICFREQ, 20, 0);
      SendMessageA(control, TBM_SETPOS, TRUE, 100);
      break;
    case IDC_CHAT:
      chatBox_.Attach(control);
      break;
    case IDC_STATUSBAR: {
      // The last panel reaches the right edge, as the first is 128 wide.
      int edges[2] = {128, -1};
      SendMessageA(control, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
      break;
    }
    default:
      break;
  }
}

void TMain::AddHint(HWND control, const char* hint) {
  TTTOOLINFOA tool = {};
  // The version-1 size keeps the struct valid for older common-control libraries. TTF_IDISHWND
  // makes uId the control's handle; TTF_SUBCLASS lets the tooltip see that control's mouse
  // messages itself.
  tool.cbSize = TTTOOLINFOA_V1_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = Handle();
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<char*>(hint);
  SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void TMain::SetCaption(HWND control, const std::string& text) {
  // Skips setting the text when it is already the same, so repeated UpdateControls calls do not
  // redraw captions that did not change.
  if (TextOf(control) != text) SetWindowTextA(control, text.c_str());
}

std::string TMain::TextOf(HWND control) {
  // Room for the terminating zero is made and then cut off, so the result holds exactly length
  // characters.
  const int length = GetWindowTextLengthA(control);
  std::string text(length + 1, '\0');
  GetWindowTextA(control, text.data(), length + 1);
  text.resize(length);
  return text;
}

void TMain::FormCreate() {
  // FormCreate runs from WM_CREATE after CreateControls, so every control handle it touches
  // already exists.
  msOfficeCaption_.Attach(Handle());
  msOfficeCaption_.AppNameText = kVersionTitle;
  msOfficeCaption_.CompanyText.clear();
  trayIcon_.Add(Handle(), kTrayMessage, smallIcon_ ? smallIcon_.get() : icon_.get(), kVersionTitle);
  clientControlsHeight_ = kClientControlsHeight;
  // The host box starts with the local address; settings loaded next may change other controls
  // before the first UpdateControls.
  SetWindowTextA(hostEdit_, localAddress_.Refresh().c_str());
  clientRole_->FSynchronized = false;
  clientRole_->FPaused = false;
  LoadSettings();
  UpdateControls();
}

void TMain::LoadSettings() {
  win32::RegistryStore store = SettingsInRegistry();
  ApplyLoadedSettings(ReadSettings(store), *this);
}

void TMain::SetPort(int32_t position) {
  // The position actually shown is read back from the up-down instead of using the requested one,
  // then written to the edit and passed on to both sockets.
  SendMessageA(portUD_, UDM_SETPOS32, 0, position);
  const int shown = static_cast<int>(SendMessageA(portUD_, UDM_GETPOS32, 0, 0));
  SetWindowTextA(portEdit_, std::to_string(shown).c_str());
  PortEditChange();
}

void TMain::SaveSettings() {
  win32::RegistryStore store = SettingsInRegistry();
  SavedSettings settings;
  settings.server = options_.Server;
  settings.syncPrompt = options_.SyncPrompt;
  settings.suggestMusic = options_.SuggestMusic;
  // The gradient setting is stored as a flag: true only for geSmart.
  settings.gradiantTitle = msOfficeCaption_.GradientMode() == geSmart;
  settings.port = static_cast<int32_t>(SendMessageA(portUD_, UDM_GETPOS32, 0, 0));
  // A write error comes back as text and is shown; closing goes on either way.
  const std::string error = WriteSettings(store, settings);
  if (!error.empty()) prompts_.ShowException(error);
}

void TMain::FormClose() {
  SaveSettings();
  // Only in server mode: the listening socket is closed first, then the connected clients are shut
  // down and dropped.
  if (options_.Server) {
    Server.Close();
    Server.ShutdownAll();
    Server.DisconnectAll();
  }
}

// Gathers everything the control and menu rules depend on into one value, so UpdateControlsState
// and MenuState work only from this snapshot.
TMainState TMain::State() {
  TMainState s;
  s.server = options_.Server;
  s.clientState = Client.State();
  s.serverState = Server.State();
  s.synchronized = clientRole_->FSynchronized;
  s.paused = clientRole_->FPaused;
  s.rowSelected = clientRows_.Selected() >= 0;
  s.gradient = msOfficeCaption_.GradientMode() == geSmart;
  s.windowVisible = IsWindowVisible(Handle()) != FALSE;
  s.localAddress = localAddress_.Address();
  s.serverPort = Server.Port;
  s.clientHost = Client.Host;
  s.clientPort = Client.Port;
  return s;
}

void TMain::UpdateControls() {
  const TMainControls c = UpdateControlsState(State());
  for (HWND control : {bevel1_, label1_, hostEdit_, label2_, portEdit_, portUD_, connectBtn_}) {
    Show(control, c.panel1Visible);
  }
  SetServerAreaVisible(c.serverAreaVisible);
  SetCaption(playPauseBtn_, c.playPauseCaption);
  // The tooltip is found by the same owner window and control handle that AddHint registered, and
  // its text is replaced in place.
  TTTOOLINFOA tool = {};
  tool.cbSize = TTTOOLINFOA_V1_SIZE;
  tool.hwnd = Handle();
  tool.uId = reinterpret_cast<UINT_PTR>(playPauseBtn_);
  tool.lpszText = const_cast<char*>(c.playPauseHint.c_str());
  SendMessageA(tooltip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
  Enable(playPauseBtn_, c.playPauseEnabled);
  Enable(stopBtn_, c.stopEnabled);
  for (HWND control : {chat_, messageText_, messageBtn_}) Enable(control, c.chatEnabled);
  Enable(hostEdit_, c.hostPortEnabled);
  Enable(portEdit_, c.hostPortEnabled);
  SetCaption(connectBtn_, c.connectCaption);
  tool.uId = reinterpret_cast<UINT_PTR>(connectBtn_);
  tool.lpszText = const_cast<char*>(c.connectHint.c_str());
  SendMessageA(tooltip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
  Enable(connectBtn_, c.connectEnabled);
  // Remembered for DM_GETDEFID, which lets Enter press the button that is default for the current
  // state; 0 means none.
  defaultButton_ = c.connectDefault ? IDC_CONNECTBTN : c.messageDefault ? IDC_MESSAGEBTN : 0;
  SendMessageA(connectBtn_, BM_SETSTYLE, c.connectDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  SendMessageA(messageBtn_, BM_SETSTYLE, c.messageDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  Enable(volumeTracker_, c.trackersEnabled);
  Enable(balanceTracker_, c.trackersEnabled);
  SendMessageA(statusBar_, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(c.status0.c_str()));
  if (c.status1Changes) {
    SendMessageA(statusBar_, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(c.status1.c_str()));
  }
  // Visibility may have changed, so positions are recomputed afterwards.
  Relayout();
}

void TMain::SetServerAreaVisible(bool visible) {
  for (HWND control : {clientList_, label3_, label4_, volumeTracker_, balanceTracker_,
                       controlsDivider_, selectBtn_, syncBtn_, playPauseBtn_, stopBtn_}) {
    Show(control, visible);
  }
}

void TMain::Relayout() {
  // No layout until the controls exist: without this, a WM_SIZE that arrives before CreateControls
  // would move null handles.
  if (!statusBar_) return;
  RECT client;
  GetClientRect(Handle(), &client);
  // The status bar places itself along the bottom when told of a size change; its height is read
  // only after that.
  SendMessageA(statusBar_, WM_SIZE, 0, 0);
  RECT bar;
  GetWindowRect(statusBar_, &bar);
  RECT ud;
  GetWindowRect(portUD_, &ud);
  const int udWidth = GetSystemMetrics(SM_CXVSCROLL) + 1;
  // The pure layout is computed from client size, mode, the height set with the divider, the bar's
  // height and the up-down's width; only the panel of the current mode is moved.
  const TMainLayout l = ComputeMainLayout(client.right, client.bottom, options_.Server,
                                          clientControlsHeight_, bar.bottom - bar.top, udWidth);
  if (!options_.Server) {
    Move(bevel1_, l.bevel1);
    Move(label1_, l.label1);
    Move(hostEdit_, l.hostEdit);
    Move(label2_, l.label2);
    Move(portEdit_, l.portEdit);
    Move(portUD_, l.portUD);
    Move(connectBtn_, l.connectBtn);
  } else {
    Move(clientList_, l.clientList);
    Move(label3_, l.label3);
    Move(label4_, l.label4);
    Move(volumeTracker_, l.volumeTracker);
    Move(balanceTracker_, l.balanceTracker);
    Move(controlsDivider_, l.controlsDivider);
    Move(selectBtn_, l.selectBtn);
    Move(syncBtn_, l.syncBtn);
    Move(playPauseBtn_, l.playPauseBtn);
    Move(stopBtn_, l.stopBtn);
  }
  Move(chat_, l.chat);
  Move(messageText_, l.messageText);
  Move(messageBtn_, l.messageBtn);
}

void TMain::AddChatLine(const std::string& line) { chatBox_.Add(line); }

void TMain::ClearChat() { chatBox_.Clear(); }

void TMain::ServerBtnClick() {
  serverRole_->ServerBtnClick();
  FollowServerRole();
}

// Discovery answers while the role is on and its port listens, at that port's number; a copy
// whose listen failed says nothing, as another program may hold that port.
void TMain::FollowServerRole() {
  // Listening port when the server socket is open, else 0, which closes the answerer.
  const unsigned short port = Server.State() == ssOpen ? Server.ListeningPort() : 0;
  if (!options_.Server || port == 0) {
    answerer_.Close();
  } else if (!answerer_.IsOpen() || answerer_.Port() != port) {
    answerer_.Open(port);  // optional: without it the copy serves as ever, unseen
  }
}

uint16_t TMain::MembersCount() {
  const int rows = clientRows_.Count();
  // The row count is clamped to what fits in 16 bits: below 0 gives 0, above 65535 gives 65535.
  return static_cast<uint16_t>(rows < 0 ? 0 : rows > 65535 ? 65535 : rows);
}

void TMain::miFindServersClick() {
  // Ignored when the menu rule disallows it or a search is already running, so two searches never
  // overlap.
  if (!MenuState(State()).miFindServers.enabled || finder_.Searching()) return;
  u_short port = 0;
  // The port text becomes a number in network byte order, as Start expects. Parsing and socket
  // failures share one error number, shown as one text.
  int error = ResolvePort(TextOf(portEdit_), port);
  if (error == 0) error = finder_.Start(port);
  if (error != 0) prompts_.ShowError(SocketErrorText(error));
}

void TMain::FindServersDone(std::vector<FoundServer> servers) {
  // A box opened meanwhile owns the window: a second modal dialog would give the window back
  // when it closed, under the first. So would a connection begun meanwhile make the list moot.
  if (!IsWindowEnabled(Handle()) || !MenuState(State()).miFindServers.enabled) return;
  TFindServers dialog(instance_, std::move(servers));
  const INT_PTR result = dialog.DoModal(Handle());
  if (result != IDOK && result != TFindServers::kConnect) return;
  // Checked again because the state may have changed while the list was open.
  if (!MenuState(State()).miFindServers.enabled) return;
  // As if typed: the port box tells both sockets of its new text.
  SetWindowTextA(hostEdit_, DottedQuad(dialog.Chosen().address).c_str());
  SetWindowTextA(portEdit_, std::to_string(dialog.Chosen().port).c_str());
  PortEditChange();
  // A double-click also connects, using the host text just written.
  if (result == TFindServers::kConnect) clientRole_->ConnectBtnClick(TextOf(hostEdit_));
}

// Both sockets take the port as text; called after every change to the port box.
void TMain::PortEditChange() {
  const std::string port = TextOf(portEdit_);
  Server.Port = port;
  Client.Port = port;
}

// Posted so closing follows the same WM_CLOSE path as the title bar: settings saved, then
// destroyed.
void TMain::Exit1Click() { PostMessageA(Handle(), WM_CLOSE, 0, 0); }

void TMain::miGradiantTitleClick() {
  msOfficeCaption_.SetGradientMode(msOfficeCaption_.GradientMode() == geSmart ? geNever : geSmart);
}

void TMain::miHelpOnlineClick() { shell_.Open(kHelpPage, kShowNormal); }

void TMain::miSubscribeClick() {
  shell_.Open(std::string("mailto:") + kMakerMail + "?subject=" + kSubscribeSubject, kShowNormal);
}

void TMain::miAboutClick() { about_.ShowModal(); }

void TMain::mipShowHideClick() {
  ShowWindow(Handle(), IsWindowVisible(Handle()) ? SW_HIDE : SW_SHOW);
  if (IsWindowVisible(Handle())) SetForegroundWindow(Handle());
}

void TMain::OnCommand(int id, int code, HWND control) {
  // Host text is read once for the commands that need it; before the edit exists it is empty.
  const std::string host = hostEdit_ ? TextOf(hostEdit_) : std::string();
  switch (id) {
    case IDC_CONNECTBTN: clientRole_->Button1Click(host); break;
    case IDM_CONNECT: clientRole_->ConnectBtnClick(host); break;
    case IDM_DISCONNECT: clientRole_->DisconnectBtnClick(); break;
    case IDC_MESSAGEBTN:
      // The message box is cleared only when the role reports the message as sent.
      if (clientRole_->MessageBtnClick(TextOf(messageText_))) SetWindowTextA(messageText_, "");
      break;
    case IDM_SERVER: ServerBtnClick(); break;
    case IDM_FINDSERVERS: miFindServersClick(); break;
    case IDC_SELECTBTN:
    case IDM_SELECTMUSIC: serverRole_->SelectBtnClick(); break;
    case IDC_SYNCBTN:
    case IDM_SYNC: serverRole_->SyncBtnClick(); break;
    case IDC_PLAYPAUSEBTN:
    case IDM_PLAYPAUSE: serverRole_->PlayPauseBtnClick(); break;
    case IDC_STOPBTN:
    case IDM_STOP: serverRole_->StopBtnClick(); break;
    case IDM_KICK: serverRole_->mipKickClick(); break;
    case IDM_SYNCPROMPT: options_.SyncPrompt = !options_.SyncPrompt; break;
    case IDM_SUGGESTMUSIC: options_.SuggestMusic = !options_.SuggestMusic; break;
    case IDM_GRADIANTTITLE: miGradiantTitleClick(); break;
    case IDM_HELPONLINE: miHelpOnlineClick(); break;
    case IDM_SUBSCRIBE: miSubscribeClick(); break;
    case IDM_ABOUT: miAboutClick(); break;
    case IDM_CLOSE:
    case IDM_TRAYCLOSE: Exit1Click(); break;
    case IDM_SHOWHIDE: mipShowHideClick(); break;
    case IDC_PORTEDIT:
      if (code == EN_CHANGE) PortEditChange();
      break;
    default: break;
  }
  (void)control;
}

// Runs for every popup. Items with ids the popup lacks are not found by EnableMenuItem and
// CheckMenuItem and stay as they are.
void TMain::OnInitMenuPopup(HMENU menu) {
  const TMainMenus m = MenuState(State());
  ApplyItem(menu, IDM_SERVER, m.miServer);
  ApplyItem(menu, IDM_CONNECT, m.miConnect);
  ApplyItem(menu, IDM_DISCONNECT, m.miDisconnect);
  ApplyItem(menu, IDM_FINDSERVERS, m.miFindServers);
  ApplyItem(menu, IDM_SELECTMUSIC, m.miSelectMusic);
  ApplyItem(menu, IDM_SYNC, m.miSync);
  ApplyItem(menu, IDM_PLAYPAUSE, m.miPlayPause);
  ApplyItem(menu, IDM_STOP, m.miStop);
  ApplyItem(menu, IDM_SYNCPROMPT, m.miSyncPrompt);
  ApplyItem(menu, IDM_SUGGESTMUSIC, m.miSuggestMusic);
  ApplyItem(menu, IDM_GRADIANTTITLE, m.miGradiantTitle);
  ApplyItem(menu, IDM_SHOWHIDE, m.mipShowHide);
  Check(menu, IDM_SERVER, options_.Server);
  Check(menu, IDM_SYNCPROMPT, options_.SyncPrompt);
  Check(menu, IDM_SUGGESTMUSIC, options_.SuggestMusic);
  Check(menu, IDM_GRADIANTTITLE, m.miGradiantTitle.checked);
  // Kick exists only in the client list's popup, and its state comes from the server role.
  if (menu == menus_.popupMenu1Items) {
    EnableMenuItem(menu, IDM_KICK,
                   MF_BYCOMMAND | (serverRole_->PopupMenu1Popup() ? MF_ENABLED : MF_GRAYED));
  }
}

LRESULT TMain::OnNotify(NMHDR* header) {
  if (header->hwndFrom == clientList_) {
    if (header->code == NM_CLICK) {
      serverRole_->ClientListClick();
    } else if (header->code == LVN_ITEMCHANGED) {
      UpdateControls();  // a selection made with the keyboard counts too
    }
  }
  return 0;
}

void TMain::OnTrackerScroll(HWND tracker) {
  // Both positions are read each time because either change handler takes volume and balance
  // together.
  const int volume = static_cast<int>(SendMessageA(volumeTracker_, TBM_GETPOS, 0, 0));
  const int balance = static_cast<int>(SendMessageA(balanceTracker_, TBM_GETPOS, 0, 0));
  // Only a moved position is a change; the end of a drag repeats the last one.
  if (tracker == volumeTracker_ && volume != lastVolume_) {
    serverRole_->VolumeTrackerChange(volume, balance);
  } else if (tracker == balanceTracker_ && balance != lastBalance_) {
    serverRole_->BalanceTrackerChange(volume, balance);
  }
  // Stored even when nothing changed, so the next comparison is against the latest position.
  lastVolume_ = volume;
  lastBalance_ = balance;
}

void TMain::OnTrayNotify(UINT mouseMessage) {
  if (mouseMessage == WM_LBUTTONDBLCLK) {
    mipShowHideClick();
  } else if (mouseMessage == WM_RBUTTONUP) {
    POINT at;
    GetCursorPos(&at);
    // The window must be in the foreground for the tray menu to close when the user clicks
    // elsewhere.
    SetForegroundWindow(Handle());
    ShowPopup(menus_.trayItems, at.x, at.y);
  }
}

void TMain::ShowPopup(HMENU menu, int x, int y) {
  OnInitMenuPopup(menu);
  // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND, so the command runs here
  // through Guarded. 0 means the menu was dismissed.
  const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, Handle(),
                                     nullptr);
  PostMessageA(Handle(), WM_NULL, 0, 0);  // lets the popup close when the user clicks elsewhere
  if (chosen) Guarded([&] { OnCommand(static_cast<int>(chosen), 0, nullptr); });
}

// The client list's popup, also from the keyboard (no mouse position: near the list's corner).
bool TMain::OnContextMenu(HWND window, int x, int y) {
  if (window != clientList_) return false;
  // −1, −1 is how the keyboard's context-menu key or Shift+F10 arrives.
  if (x == -1 && y == -1) {
    RECT r;
    GetWindowRect(clientList_, &r);
    x = r.left + 8;
    y = r.top + 8;
  }
  ShowPopup(menus_.popupMenu1Items, x, y);
  return true;
}

void TMain::OnGetMinMaxInfo(MINMAXINFO* info) {
  // The window can be made bigger but never smaller than its starting size.
  info->ptMinTrackSize.x = kOuterWidth;
  info->ptMinTrackSize.y = kOuterHeight;
}

LRESULT TMain::OnCtlColor(HDC dc, HWND control) {
  // Reached through WM_CTLCOLORSTATIC, which also comes from a read-only or disabled edit such as
  // the chat memo; disabled chat text turns grey.
  if (control == chat_) {
    // A read-only memo keeps the window colour.
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(IsWindowEnabled(chat_) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  }
  // Every other label paints on the button-face brush made in CreateControls.
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  return reinterpret_cast<LRESULT>(face_.get());
}

void TMain::OnDividerDrag(int deltaY) {
  RECT client;
  GetClientRect(Handle(), &client);
  RECT bar;
  GetWindowRect(statusBar_, &bar);
  // The new height is computed from the old one, the drag distance, the client height and the
  // status bar height.
  clientControlsHeight_ =
      DragClientControls(clientControlsHeight_, deltaY, client.bottom, bar.bottom - bar.top);
  Relayout();
}

// What a dialog's own procedure does with it. Wine's dialog-message handling moves the focus
// for Tab and for a label's Alt+letter by sending this message, which a window that is not a
// dialog otherwise ignores.
void TMain::OnNextDlgCtl(WPARAM control, bool byHandle) {
  HWND target = reinterpret_cast<HWND>(control);
  if (!byHandle) {
    const HWND focus = GetFocus();
    // Without a handle, wParam nonzero means backwards. A focus outside this window starts from
    // the first tab item.
    target = GetNextDlgTabItem(Handle(), IsChild(Handle(), focus) ? focus : nullptr, control != 0);
  }
  if (!target) return;
  SetFocus(target);
  // An edit box reached from the keyboard shows its whole text selected, as in a dialog.
  if (SendMessageA(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
    SendMessageA(target, EM_SETSEL, 0, -1);
  }
}

LRESULT TMain::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT captionResult = 0;
  // The caption painter sees every message first; when it handles one, its result is returned and
  // nothing else runs.
  if (msOfficeCaption_.HandleMessage(message, wParam, lParam, captionResult)) return captionResult;
  switch (message) {
    case WM_CREATE:
      // Controls are made before FormCreate, which fills and sizes them.
      CreateControls();
      FormCreate();
      return 0;
    case WM_SIZE:
      Relayout();
      return 0;
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_VSCROLL:
      OnTrackerScroll(reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_CONTEXTMENU:
      if (OnContextMenu(reinterpret_cast<HWND>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) {
        return 0;
      }
      return DefaultMessage(message, wParam, lParam);
    case kTrayMessage:
      OnTrayNotify(static_cast<UINT>(lParam));
      return 0;
    case DM_GETDEFID:
      return defaultButton_ ? MAKELRESULT(defaultButton_, DC_HASDEFID) : 0;
    case WM_NEXTDLGCTL:
      OnNextDlgCtl(wParam, LOWORD(lParam) != 0);
      return 0;
    case WM_CTLCOLORSTATIC:
      return OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_CLOSE:
      // Settings are saved and the server sockets closed before the window goes; Destroy then
      // leads to WM_DESTROY.
      FormClose();
      Destroy();
      return 0;
    case WM_DESTROY:
      // The tray icon is removed with the window, and the quit message ends the program's message
      // loop.
      trayIcon_.Remove();
      PostQuitMessage(0);
      return 0;
    default:
      return BaseWindow::OnMessage(message, wParam, lParam);
  }
}
