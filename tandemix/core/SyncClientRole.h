// The client role: carries out the server's commands on the local player and reports back.
#pragma once

#include <string>

#include "tandemix/core/LocalAddress.h"
#include "tandemix/core/OpenDialog.h"
#include "tandemix/core/ReadErrorBox.h"
#include "tandemix/core/ShellStarter.h"
#include "tandemix/core/SyncClientSocket.h"
#include "tandemix/core/SyncOptions.h"
#include "tandemix/core/SyncView.h"
#include "tandemix/core/UserPrompts.h"
#include "tandemix/core/WaveOutDevices.h"
#include "tandemix/core/WinAmp.h"

inline constexpr const char kPlayerMissingQuestion[] =
    "WinAmp does not appear to be running. Would you like to locate and run WinAmp?";
inline constexpr const char kReadyQuestion[] = "Is WinAmp ready to play?";

// The name the server's music is suggested under: the path's file-name part (after its last
// backslash or colon) without its extension.
std::string SuggestedMusicName(const std::string& path);

class SyncClientRole {
 public:
  struct Platform {
    SyncClientSocket& client;
    TWinAmp& winAmp;
    UserPrompts& prompts;
    ShellStarter& shell;
    WaveOutDevices& waveOut;
    SyncView& view;
    LocalAddressCache& localAddress;  // shared with the server role and the window
  };

  // selectDlg is shared with the server role.
  SyncClientRole(const Platform& platform, SyncOptions& options, TOpenDialog& selectDlg);

  bool FSynchronized = false;  // synchronised and not stopped since
  bool FPaused = false;        // the next play/pause command starts playback
  TOpenDialog RunDialog = MakeRunDialog();

  // Handlers.
  void Button1Click(const std::string& hostText);
  void ConnectBtnClick(const std::string& hostText);
  void DisconnectBtnClick();
  // True when the line was sent and the message box should be emptied.
  bool MessageBtnClick(const std::string& messageText);
  void ClientConnect();
  void ClientRead();
  void ClientClose();
  void ClientError(const std::string& text);

  // Routines.
  bool CheckPlayer();
  void DoPlayPause();
  void DoSynchronize();
  void DoStop();
  void DoSelectMusic(const std::string& path);
  void DoSetSound(const std::string& payload);

 private:
  void Report(const char* status);
  void Dispatch(const std::string& text);

  Platform platform_;
  ReadErrorBox readError_{platform_.prompts};
  SyncOptions& options_;
  TOpenDialog& selectDlg_;
};
