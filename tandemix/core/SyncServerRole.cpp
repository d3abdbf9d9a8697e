// The server role's handlers.
#include "tandemix/core/SyncServerRole.h"

#include "tandemix/core/ConvertError.h"
#include "tandemix/core/SocketState.h"
#include "tandemix/core/SyncMessage.h"
#include "tandemix/core/TrackerTexts.h"

namespace {
constexpr const char kNewRowVolume[] = "100%";
constexpr const char kNewRowBalance[] = "Center";
constexpr const char kNewRowStatus[] = "Connect";
}  // namespace

SyncServerRole::SyncServerRole(const Platform& platform, SyncOptions& options,
                               TOpenDialog& selectDlg)
    : platform_(platform), options_(options), selectDlg_(selectDlg) {}

void SyncServerRole::ServerBtnClick() {
  if (platform_.server.State() != ssOpen) {
    // The later steps run even when listening failed: the own client's connect then fails
    // with its own error, and choosing the role again retries the listen.
    platform_.server.Open();
    options_.Server = true;
    platform_.client.SetHost(platform_.localAddress.Refresh());
    platform_.client.Open();
    platform_.view.UpdateControls();
  } else {
    // Connections accepted from other copies stay open, with their rows.
    platform_.server.Close();
    options_.Server = false;
    platform_.view.ClearChat();
    platform_.client.Close();
    platform_.view.UpdateControls();
  }
}

void SyncServerRole::ServerAccept(SyncSocket socket) {
  platform_.clientList.Add(platform_.server.PeerAddress(socket), kNewRowVolume, kNewRowBalance,
                           kNewRowStatus);
}

void SyncServerRole::ServerRead(SyncSocket socket) {
  const std::string text = platform_.server.Read(socket);
  try {
    const SyncMessage message = SplitSyncMessage(text);
    if (message.code == kSyncChat) {
      // Passed on whole, to the sender too, which then shows its own line.
      Broadcast(text);
    } else if (message.code == kSyncStatus) {
      const std::string address = platform_.server.PeerAddress(socket);
      ClientList& list = platform_.clientList;
      for (int row = 0; row < list.Count(); ++row) {
        if (list.Text(row, kColumnAddress) == address) list.SetText(row, kColumnStatus, message.payload);
      }
    }
  } catch (const EConvertError& error) {
    readError_.Show(error.what());
  }
}

void SyncServerRole::ServerClose(SyncSocket socket) {
  const std::string address = platform_.server.PeerAddress(socket);
  ClientList& list = platform_.clientList;
  for (int row = 0; row < list.Count(); ++row) {
    if (list.Text(row, kColumnAddress) == address) {
      list.Delete(row);
      break;
    }
  }
  platform_.server.Disconnect(socket);
}

void SyncServerRole::ServerError(const std::string& text) { platform_.prompts.ShowError(text); }

void SyncServerRole::SelectBtnClick() {
  // The machine's own shares, so that the chosen path opens from the other PCs too.
  if (!options_.SuggestMusic) selectDlg_.InitialDir = "\\\\" + platform_.server.LocalHostName();
  if (!platform_.prompts.Execute(selectDlg_)) return;
  Broadcast(BuildSyncMessage(kSyncSelectMusic, selectDlg_.FileName));
}

void SyncServerRole::SyncBtnClick() { Broadcast(BuildSyncMessage(kSyncSynchronize)); }

void SyncServerRole::PlayPauseBtnClick() { Broadcast(BuildSyncMessage(kSyncPlayPause)); }

void SyncServerRole::StopBtnClick() { Broadcast(BuildSyncMessage(kSyncStop)); }

void SyncServerRole::VolumeTrackerChange(int volumePosition, int balancePosition) {
  const int row = platform_.clientList.Selected();
  if (!options_.Server || row < 0) return;
  platform_.clientList.SetText(row, kColumnVolume, VolumeText(volumePosition));
  SendSound(row, volumePosition, balancePosition);
}

void SyncServerRole::BalanceTrackerChange(int volumePosition, int balancePosition) {
  const int row = platform_.clientList.Selected();
  if (!options_.Server || row < 0) return;
  SendSound(row, volumePosition, balancePosition);
}

void SyncServerRole::ClientListClick() { platform_.view.UpdateControls(); }

bool SyncServerRole::PopupMenu1Popup() {
  // The server's own row cannot be kicked.
  const int row = platform_.clientList.Selected();
  return row >= 0 &&
         platform_.clientList.Text(row, kColumnAddress) != platform_.localAddress.Address();
}

void SyncServerRole::mipKickClick() {
  // The popup disables the item for the own row; a command can come another way.
  if (!PopupMenu1Popup()) return;
  const int row = platform_.clientList.Selected();
  const std::string address = platform_.clientList.Text(row, kColumnAddress);
  // Of several connections from the address, the last one in the list goes.
  SyncServerSocket& server = platform_.server;
  bool found = false;
  SyncSocket victim = 0;
  for (size_t i = 0; i < server.ConnectionCount(); ++i) {
    const SyncSocket socket = server.Connection(i);
    if (server.PeerAddress(socket) == address) {
      victim = socket;
      found = true;
    }
  }
  if (found) server.Disconnect(victim);
  // Without a connection the row is stale; it goes all the same.
  platform_.clientList.Delete(row);
}

void SyncServerRole::Broadcast(const std::string& message) {
  SyncServerSocket& server = platform_.server;
  for (size_t i = 0; i < server.ConnectionCount(); ++i) server.Write(server.Connection(i), message);
}

void SyncServerRole::SendSound(int row, int volumePosition, int balancePosition) {
  ClientList& list = platform_.clientList;
  list.SetText(row, kColumnBalance, BalanceText(balancePosition));
  const std::string address = list.Text(row, kColumnAddress);
  const std::string message = BuildSoundMessage(volumePosition, balancePosition);
  SyncServerSocket& server = platform_.server;
  for (size_t i = 0; i < server.ConnectionCount(); ++i) {
    const SyncSocket socket = server.Connection(i);
    if (server.PeerAddress(socket) == address) server.Write(socket, message);
  }
}
