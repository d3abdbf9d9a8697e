// The five procedure bodies of RemoteControl as farplug runs them inside the player.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "RemoteControl.h"
#include "remote/server/core/PlayerAccess.h"

namespace farplug {

inline constexpr char kPlaylistPattern[] = "*.m3u";
inline constexpr char kMusicPattern[] = "*.mp*";

class RemoteProcedures : public remote::RemoteControlProcedures {
 public:
  RemoteProcedures(PlayerWindow& player, Folder& folder, std::function<void()> stopListening)
      : player_(player), folder_(folder), stopListening_(std::move(stopListening)) {}

  int32_t RemoteSendMessage(int32_t message, int32_t wParam, int32_t lParam) override;
  uint32_t RemoteGetFileList(remote::RemoteFileList* list) override;
  int32_t RemoteChangeDirectory(const char* text) override;
  int32_t RemoteAddFile(const char* text) override;
  void RemoteStopServer() override;

  // Posts every byte of `text`, unsigned, and then its zero, as message 1024 with `code`.
  int32_t postTextToHost(const char* text, uint32_t code);

 private:
  std::unique_ptr<FolderSearch> StartSearch(const char* pattern);

  PlayerWindow& player_;
  Folder& folder_;
  std::function<void()> stopListening_;
  // Copying a pattern into the one pattern buffer and starting its search is one step.
  std::mutex patternLock_;
  // The player assembles posted characters up to the zero: two texts must never interleave.
  std::mutex postLock_;
};

}  // namespace farplug
