// The server role: lists the connected copies, relays chat and reports, sends commands.
#pragma once

#include <string>

#include "tandemix/core/ClientList.h"
#include "tandemix/core/LocalAddress.h"
#include "tandemix/core/OpenDialog.h"
#include "tandemix/core/ReadErrorBox.h"
#include "tandemix/core/SyncClientSocket.h"
#include "tandemix/core/SyncOptions.h"
#include "tandemix/core/SyncServerSocket.h"
#include "tandemix/core/SyncView.h"
#include "tandemix/core/UserPrompts.h"

class SyncServerRole {
 public:
  struct Platform {
    SyncServerSocket& server;
    SyncClientSocket& client;  // the copy's own client, connected to itself in this role
    ClientList& clientList;
    UserPrompts& prompts;
    SyncView& view;
    LocalAddressCache& localAddress;  // shared with the client role and the window
  };

  // selectDlg is shared with the client role.
  SyncServerRole(const Platform& platform, SyncOptions& options, TOpenDialog& selectDlg);

  // Handlers. Tracker positions come from the two trackers as they stand.
  void ServerBtnClick();
  void ServerAccept(SyncSocket socket);
  void ServerRead(SyncSocket socket);
  void ServerClose(SyncSocket socket);
  void ServerError(const std::string& text);
  void SelectBtnClick();
  void SyncBtnClick();
  void PlayPauseBtnClick();
  void StopBtnClick();
  void VolumeTrackerChange(int volumePosition, int balancePosition);
  void BalanceTrackerChange(int volumePosition, int balancePosition);
  void ClientListClick();
  // Whether the popup's Kick item is enabled.
  bool PopupMenu1Popup();
  // Does nothing for the server's own row, whichever way it is reached.
  void mipKickClick();

 private:
  void Broadcast(const std::string& message);
  void SendSound(int row, int volumePosition, int balancePosition);

  Platform platform_;
  ReadErrorBox readError_{platform_.prompts};
  SyncOptions& options_;
  TOpenDialog& selectDlg_;
};
