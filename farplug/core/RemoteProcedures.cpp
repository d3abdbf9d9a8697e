// Procedure bodies: message pass-through, folder listing, character posting, stop.
#include "farplug/core/RemoteProcedures.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "host/PlayerMessages.h"
#include "farplug/core/FileListText.h"
#include "farplug/core/MessageFilter.h"

namespace farplug {

int32_t RemoteProcedures::RemoteSendMessage(int32_t message, int32_t wParam, int32_t lParam) {
  if (!PassesToPlayer(message)) return 0;
  return player_.Send(message, wParam, lParam);
}

std::unique_ptr<FolderSearch> RemoteProcedures::StartSearch(const char* pattern) {
  std::lock_guard<std::mutex> lock(patternLock_);
  return folder_.Search(pattern);
}

uint32_t RemoteProcedures::RemoteGetFileList(remote::RemoteFileList* list) {
  list->bufferSize = remote::kFileListBufferSize;
  list->fileNames = static_cast<uint8_t*>(remote::RemoteAllocate(remote::kFileListBufferSize));
  if (list->fileNames == nullptr) return remote::kFileListCutShort;
  // The bytes after the text travel too: zeros rather than whatever the heap held before.
  std::memset(list->fileNames, 0, remote::kFileListBufferSize);
  FileListText text(list->fileNames, remote::kFileListBufferSize);
  // The listing reports its trouble in its status, never as a fault: a name or a search that
  // finds no memory, or fails in any other way, cuts it short, and the names gathered so far
  // still travel.
  try {
    return ListFolder(text);
  } catch (...) {
    return remote::kFileListCutShort;
  }
}

uint32_t RemoteProcedures::ListFolder(FileListText& text) {
  std::string name;

  // Playlists, joined by line feeds.
  if (auto search = StartSearch(kPlaylistPattern)) {
    bool first = true;
    while (search->NextName(name)) {
      if (!text.Append(first ? name : "\n" + name)) return remote::kFileListCutShort;
      first = false;
    }
  }
  // Music: one line feed, then every name followed by one.
  if (auto search = StartSearch(kMusicPattern)) {
    bool first = true;
    while (search->NextName(name)) {
      if (first && !text.Append("\n")) return remote::kFileListCutShort;
      first = false;
      if (!text.Append(name + "\n")) return remote::kFileListCutShort;
    }
  }
  return remote::kFileListComplete;
}

int32_t RemoteProcedures::postTextToHost(const char* text, uint32_t code) {
  const size_t length = std::strlen(text);
  if (length > kMaxPostedTextLength) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const auto lParam = static_cast<int32_t>(code);
  std::lock_guard<std::mutex> lock(postLock_);
  size_t posted = 0;
  while (posted < length && player_.Post(host::kMsgPlayer, bytes[posted], lParam)) ++posted;
  for (int attempt = 1;; ++attempt) {
    if (player_.Post(host::kMsgPlayer, 0, lParam)) return posted == length ? 1 : 0;
    if (attempt == kZeroPostAttempts) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(kZeroPostPauseMilliseconds));
  }
}

int32_t RemoteProcedures::RemoteChangeDirectory(const char* text) {
  return postTextToHost(text, host::kIpcChangeDirChar);
}

int32_t RemoteProcedures::RemoteAddFile(const char* text) {
  return postTextToHost(text, host::kIpcPlayFileChar);
}

void RemoteProcedures::RemoteStopServer() { stopListening_(); }

}  // namespace farplug
