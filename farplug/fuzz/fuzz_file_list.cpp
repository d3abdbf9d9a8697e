// libFuzzer target: any folder contents listed by RemoteGetFileList, read back with farpad's
// rules, and any name posted to the player as a file to add.
//
// Input: one byte that says how many names are playlists, one byte that repeats every name
// when it is 240 or more (so that lists can outgrow the 32768-byte buffer; a rare choice, as
// long lists are slow to check), then the names, each ended by a zero.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "farpad/core/FileListRows.h"
#include "farplug/core/RemoteProcedures.h"
#include "host/PlayerMessages.h"
#include "rpc/protocol/RemoteControl.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

class Player : public farplug::PlayerWindow {
 public:
  int32_t Send(int32_t, int32_t, int32_t) override { return 0; }
  bool Post(uint32_t message, uint32_t wParam, int32_t lParam) override {
    Require(message == host::kMsgPlayer && wParam <= 255);
    posted.push_back(static_cast<char>(wParam));
    lParams.push_back(lParam);
    return true;
  }
  std::string posted;
  std::vector<int32_t> lParams;
};

// Each pattern's names, every one repeated `repeat` times in a row.
class Folder : public farplug::Folder {
 public:
  std::map<std::string, std::vector<std::string>> names;
  size_t repeat = 1;

  std::unique_ptr<farplug::FolderSearch> Search(const char* pattern) override {
    auto found = names.find(pattern);
    if (found == names.end() || found->second.empty()) return nullptr;
    return std::make_unique<Search_>(found->second, repeat);
  }

 private:
  class Search_ : public farplug::FolderSearch {
   public:
    Search_(const std::vector<std::string>& names, size_t repeat)
        : names_(names), repeat_(repeat) {}
    bool NextName(std::string& name) override {
      if (next_ == names_.size() * repeat_) return false;
      name = names_[next_++ / repeat_];
      return true;
    }

   private:
    const std::vector<std::string>& names_;
    size_t repeat_;
    size_t next_ = 0;
  };
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t repeat = data[1] >= 240 ? size_t{64} * (data[1] - 239) : 1;
  std::vector<std::string> names;
  const char* text = reinterpret_cast<const char*>(data + 2);
  const char* end = text + (size - 2);
  while (text < end) {
    const char* zero = static_cast<const char*>(std::memchr(text, 0, end - text));
    const char* stop = zero ? zero : end;
    names.emplace_back(text, stop);
    text = stop + 1;
  }
  const size_t playlists = names.empty() ? 0 : data[0] % (names.size() + 1);

  Player player;
  Folder folder;
  folder.repeat = repeat;
  for (size_t i = 0; i < names.size(); ++i) {
    folder.names[i < playlists ? farplug::kPlaylistPattern : farplug::kMusicPattern].push_back(
        names[i]);
  }
  farplug::RemoteProcedures procedures(player, folder, [] {});

  remote::RemoteFileList list;
  const uint32_t status = procedures.RemoteGetFileList(&list);
  Require(list.bufferSize == remote::kFileListBufferSize && list.fileNames != nullptr);
  // The text ends in a zero within the buffer, and only zeros follow it.
  const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(list.fileNames, 0, list.bufferSize));
  Require(zero != nullptr);
  const size_t length = static_cast<size_t>(zero - list.fileNames);
  static const uint8_t kZeros[remote::kFileListBufferSize] = {};
  Require(std::memcmp(zero, kZeros, list.bufferSize - length) == 0);

  // Every name in the server's order, each whole, the list cut short only where the next name
  // would not fit, and then said so.
  std::vector<const std::string*> listed;  // the names a row shows, in order, each once
  size_t needed = 0;
  bool clean = true;
  for (const char* pattern : {farplug::kPlaylistPattern, farplug::kMusicPattern}) {
    const auto& found = folder.names[pattern];
    for (const auto& name : found) {
      if (name.find('\n') != std::string::npos) clean = false;
      needed += repeat * (name.size() + 1);
    }
    if (found.empty()) continue;
    // Playlists are joined by line feeds; music starts with one and ends every name with one.
    if (pattern == farplug::kPlaylistPattern) needed -= 1;
    if (pattern == farplug::kMusicPattern) needed += 1;
    for (const auto& name : found) {
      if (!name.empty()) listed.push_back(&name);
    }
  }
  const bool fits = needed <= remote::kFileListBufferSize - 1;
  Require(status == (fits ? remote::kFileListComplete : remote::kFileListCutShort));
  if (fits) Require(length == needed);

  const std::string received = farpad::fileListTextOf(list.fileNames, list.bufferSize,
                                                      remote::kFileListBufferSize - 1);
  Require(received.size() == length);
  const std::vector<std::string> rows = farpad::fileListRows(received);
  if (clean) {
    Require(rows.size() <= listed.size() * repeat);
    for (size_t i = 0; i < rows.size(); ++i) Require(rows[i] == *listed[i / repeat]);
    if (fits) Require(rows.size() == listed.size() * repeat);
  }
  for (const auto& row : rows) Require(!row.empty() && row.find('\n') == std::string::npos);
  remote::RemoteFree(list.fileNames);

  // A name posted as a file to add: every byte in order, then the zero; a name too long for a
  // path posts nothing.
  for (const auto& name : names) {
    player.posted.clear();
    player.lParams.clear();
    const int32_t result = procedures.RemoteAddFile(name.c_str());
    const std::string sent(name.c_str());
    if (sent.size() > farplug::kMaxPostedTextLength) {
      Require(result == 0 && player.posted.empty());
    } else {
      Require(result == 1 && player.posted == sent + std::string(1, '\0'));
      for (int32_t lParam : player.lParams) Require(lParam == host::kIpcPlayFileChar);
    }
  }
  return 0;
}
