// The client role's handlers and the routines that drive the local player.
#include "tandemix/core/SyncClientRole.h"

#include "tandemix/core/ConvertError.h"
#include "tandemix/core/SoundLevels.h"
#include "tandemix/core/SocketState.h"
#include "tandemix/core/SyncMessage.h"

// Cuts off everything up to the last backslash or colon, then the last dot and what follows. For
// example, "c:\music\song.mp3" becomes "song". A name without a dot stays whole.
std::string SuggestedMusicName(const std::string& path) {
  const size_t separator = path.find_last_of("\\:");
  std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// readError_ is declared after platform_, so it binds to platform_.prompts only once platform_ is
// built.
SyncClientRole::SyncClientRole(const Platform& platform, SyncOptions& options,
                               TOpenDialog& selectDlg)
    : platform_(platform), options_(options), selectDlg_(selectDlg) {}

// Any state other than closed takes the disconnect branch. That includes connecting, which a
// failed connect leaves behind.
void SyncClientRole::Button1Click(const std::string& hostText) {
  if (platform_.client.State() != ssClosed) {
    DisconnectBtnClick();
  } else {
    ConnectBtnClick(hostText);
  }
}

void SyncClientRole::ConnectBtnClick(const std::string& hostText) {
  platform_.client.SetHost(hostText);
  // A copy reaches its own machine only through the server role.
  if (hostText != platform_.localAddress.Refresh()) platform_.client.Open();
  // Runs even when Open was skipped for the own address.
  platform_.view.UpdateControls();
}

// ClientClose reuses this, so a connection closed by the server also empties the chat.
void SyncClientRole::DisconnectBtnClick() {
  platform_.client.Close();
  platform_.view.UpdateControls();
  platform_.view.ClearChat();
}

// False leaves the message box as it is.
bool SyncClientRole::MessageBtnClick(const std::string& messageText) {
  if (messageText.empty()) return false;
  // Not added to the own chat here: it comes back from the server like everyone's.
  platform_.client.Write(BuildChatMessage(platform_.localAddress.Address(), messageText));
  return true;
}

void SyncClientRole::ClientConnect() { platform_.view.UpdateControls(); }

// The whole text of one read is split as a single message.
void SyncClientRole::ClientRead() {
  const std::string text = platform_.client.Read();
  try {
    Dispatch(text);
  } catch (const EConvertError& error) {
    // The message is dropped; the connection stays.
    readError_.Show(error.what());
  }
}

// Codes 1, 2, 8 and 9 fall to the default branch. Status reports only matter to the server.
void SyncClientRole::Dispatch(const std::string& text) {
  const SyncMessage message = SplitSyncMessage(text);
  switch (message.code) {
    case kSyncChat: platform_.view.AddChatLine(message.payload); break;
    case kSyncPlayPause: DoPlayPause(); break;
    case kSyncSynchronize: DoSynchronize(); break;
    case kSyncStop: DoStop(); break;
    case kSyncSelectMusic: DoSelectMusic(message.payload); break;
    case kSyncSound: DoSetSound(message.payload); break;
    default: break;
  }
}

void SyncClientRole::ClientClose() { DisconnectBtnClick(); }

void SyncClientRole::ClientError(const std::string& text) {
  platform_.prompts.ShowError(text);
  platform_.view.UpdateControls();
}

// The player is started only when the user agrees and then picks a file. Cancelling either prompt
// leaves the result to the second lookup.
bool SyncClientRole::CheckPlayer() {
  if (platform_.winAmp.Handle() != 0) return true;
  if (platform_.prompts.AskErrorYesNo(kPlayerMissingQuestion) &&
      platform_.prompts.Execute(RunDialog)) {
    platform_.shell.Open(RunDialog.FileName, kShowNoActivate);
  }
  // No wait: a player just started counts only if its window is already there.
  return platform_.winAmp.Handle() != 0;
}

// FPaused flips even when no player was found, so each command alternates with the server's count
// of commands.
void SyncClientRole::DoPlayPause() {
  if (CheckPlayer()) {
    if (FPaused) {
      platform_.winAmp.Play(bvNormal);
      Report(kReportPlaying);
    } else {
      platform_.winAmp.Pause(bvNormal);
      Report(kReportPaused);
    }
  }
  FPaused = !FPaused;
  platform_.view.UpdateControls();
}

// In the server role, or with the prompt turned off, the sync is confirmed without asking.
// Declining leaves both flags unchanged and sends no report.
void SyncClientRole::DoSynchronize() {
  if (CheckPlayer()) {
    // Leaves the player paused at the start of the title, ready for the next play/pause.
    platform_.winAmp.Stop(bvNormal);
    platform_.winAmp.Play(bvNormal);
    platform_.winAmp.Pause(bvNormal);
    platform_.winAmp.SetPosition(0);
    if (options_.Server || !options_.SyncPrompt ||
        platform_.prompts.AskConfirmation(kReadyQuestion)) {
      FSynchronized = true;
      FPaused = true;
      Report(kReportSynchronized);
    }
  }
  platform_.view.UpdateControls();
}

void SyncClientRole::DoStop() {
  if (CheckPlayer()) {
    platform_.winAmp.Stop(bvNormal);
    FSynchronized = false;
    Report(kReportStopped);
  }
  platform_.view.UpdateControls();
}

// Without a suggestion, the server's path is used as it stands. With one, cancelling the dialog
// gives an empty file.
void SyncClientRole::DoSelectMusic(const std::string& path) {
  std::string file = path;
  if (!options_.Server && options_.SuggestMusic) {
    const std::string name = SuggestedMusicName(path);
    selectDlg_.FileName = name;
    platform_.view.AddChatLine("The server wants to play " + name + ".");
    file = platform_.prompts.Execute(selectDlg_) ? selectDlg_.FileName : std::string();
  }
  if (CheckPlayer()) {
    // An empty file still clears the playlist and posts the closing zero alone.
    platform_.winAmp.ClearPlaylist();
    platform_.winAmp.AddFile(file);
    Report(kReportMusicSelected);
  }
  platform_.view.UpdateControls();
}

// A bad payload throws before any device changes; ClientRead catches it. For example, "50:100;"
// gives level round(32767.5)=32768, shares 16384 and 16384, and device volume 0x80008000.
void SyncClientRole::DoSetSound(const std::string& payload) {
  const SoundPositions positions = ParseSoundPayload(payload);
  const uint32_t volume = DeviceVolume(ComputeSoundLevels(positions.volume, positions.balance));
  const unsigned count = platform_.waveOut.Count();
  for (unsigned device = 0; device < count; ++device) platform_.waveOut.SetVolume(device, volume);
  Report(kReportSoundChanged);
  platform_.view.UpdateControls();
}

// The server writes the text into the status column of every row whose address matches this
// connection's peer address.
void SyncClientRole::Report(const char* status) {
  platform_.client.Write(BuildStatusReport(status));
}
