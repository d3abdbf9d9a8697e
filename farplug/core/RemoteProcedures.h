// The five procedure bodies of RemoteControl as farplug runs them inside the player.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "rpc/protocol/RemoteControl.h"
#include "farplug/core/FileListText.h"
#include "farplug/core/PlayerAccess.h"

namespace farplug {

inline constexpr char kPlaylistPattern[] = "*.m3u";
inline constexpr char kMusicPattern[] = "*.mp*";
// The longest text handed to the player: MAX_PATH less its zero. The player collects the
// characters into a path for its 8-bit file functions, which take none longer, and every
// character is a posted message in a queue that holds about 10,000.
inline constexpr size_t kMaxPostedTextLength = 259;
// When the player's queue is full a character cannot be posted; the closing zero is tried again
// this often, this far apart, while the player's thread works its queue down.
inline constexpr int kZeroPostAttempts = 50;
inline constexpr int kZeroPostPauseMilliseconds = 20;

class RemoteProcedures : public remote::RemoteControlProcedures {
 public:
  RemoteProcedures(PlayerWindow& player, Folder& folder, std::function<void()> stopListening)
      : player_(player), folder_(folder), stopListening_(std::move(stopListening)) {}

  int32_t RemoteSendMessage(int32_t message, int32_t wParam, int32_t lParam) override;
  uint32_t RemoteGetFileList(remote::RemoteFileList* list) override;
  int32_t RemoteChangeDirectory(const char* text) override;
  int32_t RemoteAddFile(const char* text) override;
  void RemoteStopServer() override;

  // Posts every byte of `text`, unsigned, and then its zero, as message 1024 with `code`, and
  // returns 1. A text longer than kMaxPostedTextLength posts nothing and returns 0. When a post
  // fails the rest of the text is dropped, the zero is still made to follow so that the player
  // never joins this text to the next one, and the result is 0.
  int32_t postTextToHost(const char* text, uint32_t code);

 private:
  std::unique_ptr<FolderSearch> StartSearch(const char* pattern);
  uint32_t ListFolder(FileListText& text);

  PlayerWindow& player_;
  Folder& folder_;
  std::function<void()> stopListening_;
  // Copying a pattern into the one pattern buffer and starting its search is one step.
  std::mutex patternLock_;
  // The player assembles posted characters up to the zero: two texts must never interleave.
  std::mutex postLock_;
};

}  // namespace farplug
