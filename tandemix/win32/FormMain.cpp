// TMain: Tandemix's one window.
#include "tandemix/win32/FormMain.h"

#include <windowsx.h>
#include <shellapi.h>

#include <exception>
#include <vector>

#include "tandemix/win32/resource.h"
#include "tandemix/core/General.h"
#include "tandemix/core/MainLayout.h"
#include "tandemix/core/SocketState.h"
#include "tandemix/core/TandemixSettings.h"

namespace {

constexpr char kDividerClass[] = "TandemixDivider";
constexpr char kCaption[] = "Tandemix ";
constexpr int kOuterWidth = 496;
constexpr int kOuterHeight = 420;
constexpr UINT kTrayMessage = WM_APP + 1;

void Move(HWND control, const TRect& r) {
  MoveWindow(control, r.left, r.top, r.width, r.height, TRUE);
}

HWND Child(HWND parent, HINSTANCE instance, const char* cls, const char* text, DWORD style,
           int id, DWORD exStyle = 0) {
  return CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

void Enable(HWND control, bool enabled) { EnableWindow(control, enabled ? TRUE : FALSE); }

void Show(HWND control, bool visible) { ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE); }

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

}  // namespace

TMain::TMain(HINSTANCE instance) : instance_(instance) {
  SyncClientRole::Platform client{Client, WinAmp, prompts_, shell_, waveOut_, *this, localAddress_};
  clientRole_ = std::make_unique<SyncClientRole>(client, options_, SelectDlg);
  SyncServerRole::Platform server{Server, Client, clientRows_, prompts_, *this, localAddress_};
  serverRole_ = std::make_unique<SyncServerRole>(server, options_, SelectDlg);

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
}

TMain::~TMain() {
  if (window_) DestroyWindow(window_);
  for (HMENU menu : {popupMenu1_, trayIconPopup_}) {
    if (menu) DestroyMenu(menu);
  }
  if (smallImages_) ImageList_Destroy(smallImages_);
  if (font_) DeleteObject(font_);
  if (face_) DeleteObject(face_);
}

template <typename Fn>
void TMain::Guarded(Fn&& handler) {
  // No exception leaves a window procedure; the user sees it, as with the application's own.
  try {
    handler();
  } catch (const std::exception& e) {
    prompts_.ShowException(e.what());
  }
}

bool TMain::Create() {
  WNDCLASSA divider = {};
  divider.lpfnWndProc = DividerProc;
  divider.hInstance = instance_;
  divider.hCursor = LoadCursor(nullptr, IDC_SIZENS);
  divider.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  divider.lpszClassName = kDividerClass;
  RegisterClassA(&divider);

  icon_ = LoadIconA(instance_, MAKEINTRESOURCEA(IDI_MAINICON));
  smallIcon_ = static_cast<HICON>(LoadImageA(instance_, MAKEINTRESOURCEA(IDI_MAINICON), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance_;
  wc.hIcon = icon_;
  wc.hIconSm = smallIcon_;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kMainWindowClass;
  if (!RegisterClassExA(&wc)) return false;

  CreateMenus();
  const int x = (GetSystemMetrics(SM_CXSCREEN) - kOuterWidth) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - kOuterHeight) / 2;
  window_ = CreateWindowExA(WS_EX_CONTROLPARENT, kMainWindowClass, kCaption,
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y, kOuterWidth, kOuterHeight,
                            nullptr, mainMenu1_, instance_, this);
  if (!window_) return false;
  about_.Create(instance_, window_);
  return true;
}

void TMain::CreateMenus() {
  mhNetwork_ = CreatePopupMenu();
  AppendMenuA(mhNetwork_, MF_STRING, IDM_SERVER, "&Server");
  AppendMenuA(mhNetwork_, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(mhNetwork_, MF_STRING, IDM_CONNECT, "C&onnect");
  AppendMenuA(mhNetwork_, MF_STRING, IDM_DISCONNECT, "&Disconnect");
  AppendMenuA(mhNetwork_, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(mhNetwork_, MF_STRING, IDM_CLOSE, "&Close");

  mhServer_ = CreatePopupMenu();
  AppendMenuA(mhServer_, MF_STRING, IDM_SELECTMUSIC, "S&elect Music...");
  AppendMenuA(mhServer_, MF_STRING, IDM_SYNC, "S&ynchronize");
  AppendMenuA(mhServer_, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(mhServer_, MF_STRING, IDM_PLAYPAUSE, "&Pause");
  AppendMenuA(mhServer_, MF_STRING, IDM_STOP, "&Stop");

  mhOptions_ = CreatePopupMenu();
  AppendMenuA(mhOptions_, MF_STRING | MF_CHECKED, IDM_SYNCPROMPT, "Sync &Prompt");
  AppendMenuA(mhOptions_, MF_STRING, IDM_SUGGESTMUSIC, "&Suggest Music");
  AppendMenuA(mhOptions_, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(mhOptions_, MF_STRING | MF_CHECKED, IDM_GRADIANTTITLE, "&Gradiant Title");

  mhHelp_ = CreatePopupMenu();
  AppendMenuA(mhHelp_, MF_STRING, IDM_HELPONLINE, "Online &Help");
  AppendMenuA(mhHelp_, MF_STRING, IDM_SUBSCRIBE, "&Subscribe to Mailing List");
  AppendMenuA(mhHelp_, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(mhHelp_, MF_STRING, IDM_ABOUT, "&About...");

  mainMenu1_ = CreateMenu();
  AppendMenuA(mainMenu1_, MF_POPUP, reinterpret_cast<UINT_PTR>(mhNetwork_), "&Network");
  AppendMenuA(mainMenu1_, MF_POPUP, reinterpret_cast<UINT_PTR>(mhServer_), "&Server");
  AppendMenuA(mainMenu1_, MF_POPUP, reinterpret_cast<UINT_PTR>(mhOptions_), "&Options");
  AppendMenuA(mainMenu1_, MF_POPUP, reinterpret_cast<UINT_PTR>(mhHelp_), "&Help");

  popupMenu1_ = CreateMenu();
  popupMenu1Items_ = CreatePopupMenu();
  AppendMenuA(popupMenu1Items_, MF_STRING, IDM_KICK, "&Kick");
  AppendMenuA(popupMenu1_, MF_POPUP, reinterpret_cast<UINT_PTR>(popupMenu1Items_), "");

  trayIconPopup_ = CreateMenu();
  trayItems_ = CreatePopupMenu();
  AppendMenuA(trayItems_, MF_STRING, IDM_SHOWHIDE, "&Hide");
  AppendMenuA(trayItems_, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(trayItems_, MF_STRING, IDM_TRAYCLOSE, "&Close");
  SetMenuDefaultItem(trayItems_, IDM_SHOWHIDE, FALSE);
  AppendMenuA(trayIconPopup_, MF_POPUP, reinterpret_cast<UINT_PTR>(trayItems_), "");
}

void TMain::CreateControls() {
  HDC screen = GetDC(nullptr);
  font_ = CreateFontA(-MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE,
                      FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
  ReleaseDC(nullptr, screen);
  face_ = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));

  const HWND w = window_;
  const HINSTANCE i = instance_;
  // Creation order is the tab order.
  bevel1_ = Child(w, i, "STATIC", "", SS_ETCHEDHORZ, IDC_BEVEL1);
  label1_ = Child(w, i, "STATIC", "&Host:", SS_LEFT, IDC_LABEL1);
  hostEdit_ = Child(w, i, "EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, IDC_HOSTEDIT, WS_EX_CLIENTEDGE);
  label2_ = Child(w, i, "STATIC", "P&ort:", SS_LEFT, IDC_LABEL2);
  portEdit_ = Child(w, i, "EDIT", "4096", WS_TABSTOP | ES_AUTOHSCROLL, IDC_PORTEDIT,
                    WS_EX_CLIENTEDGE);
  portUD_ = Child(w, i, UPDOWN_CLASSA, "", UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ARROWKEYS,
                  IDC_PORTUD);
  SendMessageA(portUD_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(portEdit_), 0);
  SendMessageA(portUD_, UDM_SETRANGE32, 0, 4096);
  SendMessageA(portUD_, UDM_SETPOS32, 0, 4096);
  connectBtn_ = Child(w, i, "BUTTON", "C&onnect", WS_TABSTOP | BS_PUSHBUTTON, IDC_CONNECTBTN);

  clientList_ = Child(w, i, WC_LISTVIEWA, "",
                      WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, IDC_CLIENTLIST,
                      WS_EX_CLIENTEDGE);
  smallImages_ = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  const int rowImage = ImageList_AddIcon(smallImages_, smallIcon_ ? smallIcon_ : icon_);
  ListView_SetImageList(clientList_, smallImages_, LVSIL_SMALL);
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
    SendMessageA(clientList_, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
  }
  clientRows_.Attach(clientList_, rowImage);
  // Each label right before its tracker: a label's mnemonic moves the focus to the next control.
  label3_ = Child(w, i, "STATIC", "&Volume", SS_LEFT, IDC_LABEL3);
  volumeTracker_ = Child(w, i, TRACKBAR_CLASSA, "", WS_TABSTOP | TBS_VERT | TBS_BOTH | TBS_AUTOTICKS,
                         IDC_VOLUMETRACKER);
  SendMessageA(volumeTracker_, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  SendMessageA(volumeTracker_, TBM_SETPAGESIZE, 0, 10);
  SendMessageA(volumeTracker_, TBM_SETTICFREQ, 10, 0);
  SendMessageA(volumeTracker_, TBM_SETPOS, TRUE, 0);
  label4_ = Child(w, i, "STATIC", "&Balance", SS_LEFT, IDC_LABEL4);
  balanceTracker_ = Child(w, i, TRACKBAR_CLASSA, "", WS_TABSTOP | TBS_VERT | TBS_BOTH | TBS_AUTOTICKS,
                          IDC_BALANCETRACKER);
  SendMessageA(balanceTracker_, TBM_SETRANGE, FALSE, MAKELPARAM(0, 200));
  SendMessageA(balanceTracker_, TBM_SETPAGESIZE, 0, 20);
  SendMessageA(balanceTracker_, TBM_SETTICFREQ, 20, 0);
  SendMessageA(balanceTracker_, TBM_SETPOS, TRUE, 100);
  controlsDivider_ = CreateWindowExA(0, kDividerClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 4, w,
                                     reinterpret_cast<HMENU>(IDC_DIVIDER), i, this);
  selectBtn_ = Child(w, i, "BUTTON", "S&elect Music...", WS_TABSTOP, IDC_SELECTBTN);
  syncBtn_ = Child(w, i, "BUTTON", "S&ync", WS_TABSTOP, IDC_SYNCBTN);
  playPauseBtn_ = Child(w, i, "BUTTON", "&Play", WS_TABSTOP, IDC_PLAYPAUSEBTN);
  stopBtn_ = Child(w, i, "BUTTON", "&Stop", WS_TABSTOP, IDC_STOPBTN);
  chat_ = Child(w, i, "EDIT", "",
                WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, IDC_CHAT,
                WS_EX_CLIENTEDGE);
  chatBox_.Attach(chat_);
  messageText_ = Child(w, i, "EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, IDC_MESSAGETEXT,
                       WS_EX_CLIENTEDGE);
  messageBtn_ = Child(w, i, "BUTTON", "&Message", WS_TABSTOP, IDC_MESSAGEBTN);
  statusBar_ = Child(w, i, STATUSCLASSNAMEA, "", SBARS_SIZEGRIP, IDC_STATUSBAR);
  // The last panel reaches the right edge, as the first is 128 wide.
  int edges[2] = {128, -1};
  SendMessageA(statusBar_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));

  for (HWND child = GetWindow(w, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }

  tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, w, nullptr,
                             i, nullptr);
  AddHint(hostEdit_, "Host");
  AddHint(portEdit_, "Port");
  AddHint(connectBtn_, "Connect");
  AddHint(clientList_, "Clients");
  AddHint(volumeTracker_, "Volume");
  AddHint(balanceTracker_, "Balance");
  AddHint(chat_, "Chat");
  AddHint(messageText_, "Message");
  AddHint(messageBtn_, "Send Message");
  AddHint(playPauseBtn_, "Play");
}

void TMain::AddHint(HWND control, const char* hint) {
  TTTOOLINFOA tool = {};
  tool.cbSize = TTTOOLINFOA_V1_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<char*>(hint);
  SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void TMain::SetCaption(HWND control, const std::string& text) {
  if (TextOf(control) != text) SetWindowTextA(control, text.c_str());
}

std::string TMain::TextOf(HWND control) {
  const int length = GetWindowTextLengthA(control);
  std::string text(length + 1, '\0');
  GetWindowTextA(control, text.data(), length + 1);
  text.resize(length);
  return text;
}

void TMain::FormCreate() {
  msOfficeCaption_.Attach(window_);
  msOfficeCaption_.AppNameText = kVersionTitle;
  msOfficeCaption_.CompanyText.clear();
  trayIcon_.Add(window_, kTrayMessage, smallIcon_ ? smallIcon_ : icon_, kVersionTitle);
  clientControlsHeight_ = kClientControlsHeight;
  SetWindowTextA(hostEdit_, localAddress_.Refresh().c_str());
  clientRole_->FSynchronized = false;
  clientRole_->FPaused = false;
  LoadSettings();
  UpdateControls();
}

void TMain::LoadSettings() {
  RegistrySettings store(kRegistryKey);
  const LoadedSettings loaded = ReadSettings(store);
  if (loaded.syncPrompt) options_.SyncPrompt = *loaded.syncPrompt != 0;
  if (loaded.suggestMusic) options_.SuggestMusic = *loaded.suggestMusic != 0;
  if (loaded.gradiantTitle && *loaded.gradiantTitle == 0) miGradiantTitleClick();
  if (loaded.port) {
    SendMessageA(portUD_, UDM_SETPOS32, 0, *loaded.port);
    const int position = static_cast<int>(SendMessageA(portUD_, UDM_GETPOS32, 0, 0));
    SetWindowTextA(portEdit_, std::to_string(position).c_str());
    PortEditChange();
  }
  if (!loaded.error.empty()) {
    // Reading stopped there: later values keep their defaults and the role stays off.
    prompts_.ShowException(loaded.error);
    return;
  }
  if (loaded.server && *loaded.server != 0) serverRole_->ServerBtnClick();
}

void TMain::SaveSettings() {
  RegistrySettings store(kRegistryKey);
  SavedSettings settings;
  settings.server = options_.Server;
  settings.syncPrompt = options_.SyncPrompt;
  settings.suggestMusic = options_.SuggestMusic;
  settings.gradiantTitle = msOfficeCaption_.GradientMode() == geSmart;
  settings.port = static_cast<int32_t>(SendMessageA(portUD_, UDM_GETPOS32, 0, 0));
  const std::string error = WriteSettings(store, settings);
  if (!error.empty()) prompts_.ShowException(error);
}

void TMain::FormClose() {
  SaveSettings();
  if (options_.Server) {
    Server.Close();
    Server.ShutdownAll();
    Server.DisconnectAll();
  }
}

TMainState TMain::State() {
  TMainState s;
  s.server = options_.Server;
  s.clientState = Client.State();
  s.serverState = Server.State();
  s.synchronized = clientRole_->FSynchronized;
  s.paused = clientRole_->FPaused;
  s.rowSelected = clientRows_.Selected() >= 0;
  s.gradient = msOfficeCaption_.GradientMode() == geSmart;
  s.windowVisible = IsWindowVisible(window_) != FALSE;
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
  TTTOOLINFOA tool = {};
  tool.cbSize = TTTOOLINFOA_V1_SIZE;
  tool.hwnd = window_;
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
  defaultButton_ = c.connectDefault ? IDC_CONNECTBTN : c.messageDefault ? IDC_MESSAGEBTN : 0;
  SendMessageA(connectBtn_, BM_SETSTYLE, c.connectDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  SendMessageA(messageBtn_, BM_SETSTYLE, c.messageDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  Enable(volumeTracker_, c.trackersEnabled);
  Enable(balanceTracker_, c.trackersEnabled);
  SendMessageA(statusBar_, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(c.status0.c_str()));
  if (c.status1Changes) {
    SendMessageA(statusBar_, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(c.status1.c_str()));
  }
  Relayout();
}

void TMain::SetServerAreaVisible(bool visible) {
  for (HWND control : {clientList_, label3_, label4_, volumeTracker_, balanceTracker_,
                       controlsDivider_, selectBtn_, syncBtn_, playPauseBtn_, stopBtn_}) {
    Show(control, visible);
  }
}

void TMain::Relayout() {
  if (!statusBar_) return;
  RECT client;
  GetClientRect(window_, &client);
  SendMessageA(statusBar_, WM_SIZE, 0, 0);
  RECT bar;
  GetWindowRect(statusBar_, &bar);
  RECT ud;
  GetWindowRect(portUD_, &ud);
  const int udWidth = GetSystemMetrics(SM_CXVSCROLL) + 1;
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

void TMain::PortEditChange() {
  const std::string port = TextOf(portEdit_);
  Server.Port = port;
  Client.Port = port;
}

void TMain::Exit1Click() { PostMessageA(window_, WM_CLOSE, 0, 0); }

void TMain::miGradiantTitleClick() {
  msOfficeCaption_.SetGradientMode(msOfficeCaption_.GradientMode() == geSmart ? geNever : geSmart);
}

void TMain::miHelpOnlineClick() { shell_.Open(kHelpPage, kShowNormal); }

void TMain::miSubscribeClick() {
  shell_.Open(std::string("mailto:") + kMakerMail + "?subject=" + kSubscribeSubject, kShowNormal);
}

void TMain::miAboutClick() { about_.ShowModal(); }

void TMain::mipShowHideClick() {
  ShowWindow(window_, IsWindowVisible(window_) ? SW_HIDE : SW_SHOW);
  if (IsWindowVisible(window_)) SetForegroundWindow(window_);
}

void TMain::OnCommand(int id, int code, HWND control) {
  const std::string host = hostEdit_ ? TextOf(hostEdit_) : std::string();
  switch (id) {
    case IDC_CONNECTBTN: clientRole_->Button1Click(host); break;
    case IDM_CONNECT: clientRole_->ConnectBtnClick(host); break;
    case IDM_DISCONNECT: clientRole_->DisconnectBtnClick(); break;
    case IDC_MESSAGEBTN:
      if (clientRole_->MessageBtnClick(TextOf(messageText_))) SetWindowTextA(messageText_, "");
      break;
    case IDM_SERVER: serverRole_->ServerBtnClick(); break;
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

void TMain::OnInitMenuPopup(HMENU menu) {
  const TMainMenus m = MenuState(State());
  ApplyItem(menu, IDM_SERVER, m.miServer);
  ApplyItem(menu, IDM_CONNECT, m.miConnect);
  ApplyItem(menu, IDM_DISCONNECT, m.miDisconnect);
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
  if (menu == popupMenu1Items_) {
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
  const int volume = static_cast<int>(SendMessageA(volumeTracker_, TBM_GETPOS, 0, 0));
  const int balance = static_cast<int>(SendMessageA(balanceTracker_, TBM_GETPOS, 0, 0));
  // Only a moved position is a change; the end of a drag repeats the last one.
  if (tracker == volumeTracker_ && volume != lastVolume_) {
    serverRole_->VolumeTrackerChange(volume, balance);
  } else if (tracker == balanceTracker_ && balance != lastBalance_) {
    serverRole_->BalanceTrackerChange(volume, balance);
  }
  lastVolume_ = volume;
  lastBalance_ = balance;
}

void TMain::OnTrayNotify(UINT mouseMessage) {
  if (mouseMessage == WM_LBUTTONDBLCLK) {
    mipShowHideClick();
  } else if (mouseMessage == WM_RBUTTONUP) {
    POINT at;
    GetCursorPos(&at);
    SetForegroundWindow(window_);
    ShowPopup(trayItems_, at.x, at.y);
  }
}

void TMain::ShowPopup(HMENU menu, int x, int y) {
  OnInitMenuPopup(menu);
  const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, window_,
                                     nullptr);
  PostMessageA(window_, WM_NULL, 0, 0);  // lets the popup close when the user clicks elsewhere
  if (chosen) Guarded([&] { OnCommand(static_cast<int>(chosen), 0, nullptr); });
}

void TMain::OnGetMinMaxInfo(MINMAXINFO* info) {
  info->ptMinTrackSize.x = kOuterWidth;
  info->ptMinTrackSize.y = kOuterHeight;
}

LRESULT TMain::OnCtlColor(HDC dc, HWND control) {
  if (control == chat_) {
    // A read-only memo keeps the window colour.
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(IsWindowEnabled(chat_) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  }
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  return reinterpret_cast<LRESULT>(face_);
}

void TMain::OnDividerDrag(int deltaY) {
  RECT client;
  GetClientRect(window_, &client);
  RECT bar;
  GetWindowRect(statusBar_, &bar);
  const int middle = client.bottom - (bar.bottom - bar.top) - kPanel4Height - 2 * kPanelBorder;
  clientControlsHeight_ = DragClientControls(clientControlsHeight_, deltaY, middle);
  Relayout();
}

// What a dialog's own procedure does with it. Wine's dialog-message handling moves the focus
// for Tab and for a label's Alt+letter by sending this message, which a window that is not a
// dialog otherwise ignores.
void TMain::OnNextDlgCtl(WPARAM control, bool byHandle) {
  HWND target = reinterpret_cast<HWND>(control);
  if (!byHandle) {
    const HWND focus = GetFocus();
    target = GetNextDlgTabItem(window_, IsChild(window_, focus) ? focus : nullptr, control != 0);
  }
  if (!target) return;
  SetFocus(target);
  // An edit box reached from the keyboard shows its whole text selected, as in a dialog.
  if (SendMessageA(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
    SendMessageA(target, EM_SETSEL, 0, -1);
  }
}

LRESULT CALLBACK TMain::DividerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TMain*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_LBUTTONDOWN:
      SetCapture(window);
      self->dragging_ = true;
      self->dragStartY_ = GET_Y_LPARAM(lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (self && self->dragging_) {
        const int delta = GET_Y_LPARAM(lParam) - self->dragStartY_;
        if (delta != 0) self->OnDividerDrag(delta);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (self) self->dragging_ = false;
      if (message == WM_LBUTTONUP) ReleaseCapture();
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK TMain::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* self = reinterpret_cast<TMain*>(create->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TMain*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->window_ = nullptr;
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  LRESULT result = 0;
  try {
    result = self->OnMessage(message, wParam, lParam);
  } catch (const std::exception& e) {
    self->prompts_.ShowException(e.what());
  }
  return result;
}

LRESULT TMain::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT captionResult = 0;
  if (msOfficeCaption_.HandleMessage(message, wParam, lParam, captionResult)) return captionResult;
  switch (message) {
    case WM_CREATE:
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
      Guarded([&] { OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)); });
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_VSCROLL:
      Guarded([&] { OnTrackerScroll(reinterpret_cast<HWND>(lParam)); });
      return 0;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) == clientList_) {
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (x == -1 && y == -1) {
          RECT r;
          GetWindowRect(clientList_, &r);
          x = r.left + 8;
          y = r.top + 8;
        }
        ShowPopup(popupMenu1Items_, x, y);
        return 0;
      }
      return DefWindowProcA(window_, message, wParam, lParam);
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
      FormClose();
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      trayIcon_.Remove();
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window_, message, wParam, lParam);
  }
}
