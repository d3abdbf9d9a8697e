// TMain: Tandemix's one window, binding the roles to controls, sockets, player and settings.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "common/win32/BaseWindow.h"
#include "common/win32/Handles.h"
#include "tandemix/core/MainState.h"
#include "tandemix/core/OpenDialog.h"
#include "tandemix/core/SyncClientRole.h"
#include "tandemix/core/SyncOptions.h"
#include "tandemix/core/SyncServerRole.h"
#include "tandemix/core/SyncView.h"
#include "tandemix/core/TandemixSettings.h"
#include "tandemix/core/WinAmp.h"
#include "tandemix/win32/ChatBox.h"
#include "tandemix/win32/DiscoveryAnswerer.h"
#include "tandemix/win32/DiscoveryFinder.h"
#include "tandemix/win32/FormAbout.h"
#include "tandemix/win32/GradientCaption.h"
#include "tandemix/win32/MainMenus.h"
#include "tandemix/win32/Splitter.h"
#include "tandemix/win32/TCPClient.h"
#include "tandemix/win32/TCPServer.h"
#include "tandemix/win32/TrayIcon.h"
#include "tandemix/win32/Win32Platform.h"
#include "tandemix/win32/Win32PlayerWindow.h"

inline constexpr char kMainWindowClass[] = "TMain";

class TMain final : public win32::BaseWindow, public SyncView, private LoadedSettingsTarget {
 public:
  explicit TMain(HINSTANCE instance);
  ~TMain() override;

  bool Create();
  TAbout& About() { return about_; }

  // SyncView.
  void AddChatLine(const std::string& line) override;
  void ClearChat() override;
  void UpdateControls() override;

 private:
  // One child control: its class, text, styles and id, and the member that keeps it; the
  // table (MainControls.cpp) is in creation order, which is the tab order.
  struct ControlSpec {
    const char* windowClass;
    const char* text;
    DWORD style;
    DWORD exStyle;
    int id;
    HWND TMain::*control;
  };
  // The tooltips' texts, in the order they are added.
  struct HintSpec {
    HWND TMain::*control;
    const char* hint;
  };
  template <typename T>
  struct Table {
    const T* first;
    size_t count;
    const T* begin() const { return first; }
    const T* end() const { return first + count; }
  };
  static Table<ControlSpec> Controls();
  static Table<HintSpec> Hints();

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // What the application does with an exception no handler caught: shows its text.
  void OnException(UINT message, const char* text) override;

  void CreateControls();
  void SetUpControl(int id, HWND control);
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
  bool OnContextMenu(HWND window, int x, int y);
  void OnDividerDrag(int deltaY);
  void OnNextDlgCtl(WPARAM control, bool byHandle);

  // LoadedSettingsTarget.
  void SetSyncPrompt(bool checked) override { options_.SyncPrompt = checked; }
  void SetSuggestMusic(bool checked) override { options_.SuggestMusic = checked; }
  void SwitchGradientOff() override { miGradiantTitleClick(); }
  void SetPort(int32_t position) override;
  void ShowError(const std::string& text) override { prompts_.ShowException(text); }
  void StartServer() override { ServerBtnClick(); }

  // Handlers named after control and event.
  void ServerBtnClick();
  void PortEditChange();
  void Exit1Click();
  void miGradiantTitleClick();
  void miHelpOnlineClick();
  void miSubscribeClick();
  void miAboutClick();
  void mipShowHideClick();

  // Discovery: answering while the server listens, finding servers on the local subnets.
  void FollowServerRole();
  uint16_t MembersCount();
  void miFindServersClick();
  void FindServersDone(std::vector<FoundServer> servers);

  TMainState State();
  void SetCaption(HWND control, const std::string& text);
  std::string TextOf(HWND control);
  void SetServerAreaVisible(bool visible);
  void ShowPopup(HMENU menu, int x, int y);
  // Runs a socket component's event as the application runs a handler: what it throws is
  // shown under the application's title (those events reach us through the socket window).
  template <typename Fn>
  void Guarded(Fn&& handler);

  HINSTANCE instance_;
  win32::Font font_;
  win32::Icon icon_, smallIcon_;
  win32::Brush face_;
  win32::ImageList smallImages_;
  HWND tooltip_ = nullptr;  // a window of ours, destroyed with it

  // Controls, destroyed with the window.
  HWND bevel1_ = nullptr, label1_ = nullptr, hostEdit_ = nullptr, label2_ = nullptr;
  HWND portEdit_ = nullptr, portUD_ = nullptr, connectBtn_ = nullptr;
  HWND clientList_ = nullptr, label3_ = nullptr, label4_ = nullptr;
  HWND volumeTracker_ = nullptr, balanceTracker_ = nullptr, controlsDivider_ = nullptr;
  HWND selectBtn_ = nullptr, syncBtn_ = nullptr, playPauseBtn_ = nullptr, stopBtn_ = nullptr;
  HWND chat_ = nullptr, messageText_ = nullptr, messageBtn_ = nullptr, statusBar_ = nullptr;
  Splitter splitter_{[this](int deltaY) { OnDividerDrag(deltaY); }};
  ChatBox chatBox_;
  int defaultButton_ = 0;
  int clientControlsHeight_ = 0;
  int lastVolume_ = 0;     // the trackers' positions when last seen
  int lastBalance_ = 100;

  MainMenus menus_;

  GradientCaption msOfficeCaption_;
  TrayIcon trayIcon_;

  // What the roles reach the platform through.
  Win32PlayerWindow playerWindow_;
  TWinAmp WinAmp{playerWindow_};
  TTCPServer Server;
  TTCPClient Client;
  ListViewClientList clientRows_;
  Win32Prompts prompts_{[this] { return Handle(); }};
  Win32Shell shell_;
  TAbout about_{instance_, shell_};
  Win32WaveOut waveOut_;
  SyncOptions options_;
  LocalAddressCache localAddress_{[this] { return Client.LocalAddress(); }};
  TOpenDialog SelectDlg = MakeSelectDlg();
  std::unique_ptr<SyncClientRole> clientRole_;
  std::unique_ptr<SyncServerRole> serverRole_;
  DiscoveryAnswerer answerer_{[this] { return MembersCount(); }};
  DiscoveryFinder finder_;
};
