// TMain: Tandemix's one window, binding the roles to controls, sockets, player and settings.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "tandemix/win32/FormAbout.h"
#include "tandemix/win32/GradientCaption.h"
#include "tandemix/win32/TrayIcon.h"
#include "tandemix/win32/Win32Platform.h"
#include "tandemix/core/MainState.h"
#include "tandemix/core/OpenDialog.h"
#include "tandemix/core/SyncClientRole.h"
#include "tandemix/core/SyncOptions.h"
#include "tandemix/core/SyncServerRole.h"
#include "tandemix/core/SyncView.h"
#include "tandemix/core/WinAmp.h"
#include "tandemix/win32/ChatBox.h"
#include "tandemix/win32/TCPClient.h"
#include "tandemix/win32/TCPServer.h"
#include "tandemix/win32/Win32PlayerWindow.h"

inline constexpr char kMainWindowClass[] = "TMain";

class TMain final : public SyncView {
 public:
  explicit TMain(HINSTANCE instance);
  ~TMain() override;
  TMain(const TMain&) = delete;
  TMain& operator=(const TMain&) = delete;

  bool Create();
  HWND Handle() const { return window_; }
  TAbout& About() { return about_; }

  // SyncView.
  void AddChatLine(const std::string& line) override;
  void ClearChat() override;
  void UpdateControls() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK DividerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateControls();
  void CreateMenus();
  void AddHint(HWND control, const char* hint);
  void FormCreate();
  void FormClose();
  void LoadSettings();
  void SaveSettings();
  void Relayout();
  void OnCommand(int id, int code, HWND control);
  void OnInitMenuPopup(HMENU menu);
  LRESULT OnNotify(NMHDR* header);
  void OnTrackerScroll(HWND tracker);
  void OnTrayNotify(UINT mouseMessage);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  LRESULT OnCtlColor(HDC dc, HWND control);
  void OnDividerDrag(int deltaY);
  void OnNextDlgCtl(WPARAM control, bool byHandle);

  // Handlers named after control and event.
  void PortEditChange();
  void Exit1Click();
  void miGradiantTitleClick();
  void miHelpOnlineClick();
  void miSubscribeClick();
  void miAboutClick();
  void mipShowHideClick();

  TMainState State();
  void SetCaption(HWND control, const std::string& text);
  std::string TextOf(HWND control);
  void SetServerAreaVisible(bool visible);
  void ShowPopup(HMENU menu, int x, int y);
  // Catches what a handler throws, as the application does: shown under its title.
  template <typename Fn>
  void Guarded(Fn&& handler);

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HICON icon_ = nullptr;
  HICON smallIcon_ = nullptr;
  HBRUSH face_ = nullptr;
  HIMAGELIST smallImages_ = nullptr;
  HWND tooltip_ = nullptr;

  // Controls.
  HWND bevel1_ = nullptr, label1_ = nullptr, hostEdit_ = nullptr, label2_ = nullptr;
  HWND portEdit_ = nullptr, portUD_ = nullptr, connectBtn_ = nullptr;
  HWND clientList_ = nullptr, label3_ = nullptr, label4_ = nullptr;
  HWND volumeTracker_ = nullptr, balanceTracker_ = nullptr, controlsDivider_ = nullptr;
  HWND selectBtn_ = nullptr, syncBtn_ = nullptr, playPauseBtn_ = nullptr, stopBtn_ = nullptr;
  HWND chat_ = nullptr, messageText_ = nullptr, messageBtn_ = nullptr, statusBar_ = nullptr;
  ChatBox chatBox_;
  int defaultButton_ = 0;
  int clientControlsHeight_ = 0;
  int dragStartY_ = 0;
  bool dragging_ = false;
  int lastVolume_ = 0;     // the trackers' positions when last seen
  int lastBalance_ = 100;

  // Menus.
  HMENU mainMenu1_ = nullptr, mhNetwork_ = nullptr, mhServer_ = nullptr, mhOptions_ = nullptr;
  HMENU mhHelp_ = nullptr, popupMenu1_ = nullptr, trayIconPopup_ = nullptr;
  HMENU popupMenu1Items_ = nullptr, trayItems_ = nullptr;

  GradientCaption msOfficeCaption_;
  TrayIcon trayIcon_;

  // What the roles reach the platform through.
  Win32PlayerWindow playerWindow_;
  TWinAmp WinAmp{playerWindow_};
  TTCPServer Server;
  TTCPClient Client;
  ListViewClientList clientRows_;
  Win32Prompts prompts_{window_};
  Win32Shell shell_;
  TAbout about_{shell_};
  Win32WaveOut waveOut_;
  SyncOptions options_;
  LocalAddressCache localAddress_{[this] { return Client.LocalAddress(); }};
  TOpenDialog SelectDlg = MakeSelectDlg();
  std::unique_ptr<SyncClientRole> clientRole_;
  std::unique_ptr<SyncServerRole> serverRole_;
};
