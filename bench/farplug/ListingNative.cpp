// farplug's listing natively, to profile where a call's time goes without Wine's or the machine's
// noise (run it under valgrind --tool=callgrind for instruction counts): the procedure body over a
// real folder read with opendir and fnmatch, the server stub's marshalling and the reply's
// fragments, the client's unmarshalling; against the bare directory walk of the same names.
//   listing_native FOLDER NAMES CALLS    makes NAMES files track00000.mp3... in FOLDER (emptied first)
// Prints per call, microseconds: bare walk, procedure body, stub and fragments, client decode.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "farplug/core/RemoteProcedures.h"
#include "rpc/protocol/Pdu.h"
#include "rpc/protocol/RemoteControlNdr.h"
#include "rpc/protocol/RemoteControlServerStub.h"

namespace {

// A wildcard search over one folder, as FindFirstFile/FindNextFile yield it.
class PosixSearch : public farplug::FolderSearch {
 public:
  PosixSearch(DIR* dir, std::string pattern, std::string first)
      : dir_(dir), pattern_(std::move(pattern)), first_(std::move(first)) {}
  ~PosixSearch() override { closedir(dir_); }
  bool NextName(std::string& name) override {
    if (!first_.empty()) {
      name.swap(first_);
      first_.clear();
      return true;
    }
    while (const dirent* entry = readdir(dir_)) {
      if (fnmatch(pattern_.c_str(), entry->d_name, 0) == 0) {
        name = entry->d_name;
        return true;
      }
    }
    return false;
  }

 private:
  DIR* dir_;
  std::string pattern_;
  std::string first_;
};

class PosixFolder : public farplug::Folder {
 public:
  explicit PosixFolder(std::string path) : path_(std::move(path)) {}
  std::unique_ptr<farplug::FolderSearch> Search(const char* pattern) override {
    DIR* dir = opendir(path_.c_str());
    if (!dir) return nullptr;
    while (const dirent* entry = readdir(dir)) {
      if (fnmatch(pattern, entry->d_name, 0) == 0) {
        return std::make_unique<PosixSearch>(dir, pattern, entry->d_name);
      }
    }
    closedir(dir);
    return nullptr;
  }

 private:
  std::string path_;
};

class NoPlayer : public farplug::PlayerWindow {
 public:
  int32_t Send(int32_t, int32_t, int32_t) override { return 0; }
  bool Post(uint32_t, uint32_t, int32_t) override { return true; }
};

// The bare walk: the same two searches, counting the text they would make.
size_t BareWalk(const std::string& path) {
  size_t chars = 0;
  for (const char* pattern : {farplug::kPlaylistPattern, farplug::kMusicPattern}) {
    DIR* dir = opendir(path.c_str());
    if (!dir) continue;
    while (const dirent* entry = readdir(dir)) {
      if (fnmatch(pattern, entry->d_name, 0) == 0) chars += std::strlen(entry->d_name) + 1;
    }
    closedir(dir);
  }
  return chars;
}

double MicrosPerCall(int calls, const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) work();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / calls;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: listing_native FOLDER NAMES CALLS\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int names = std::atoi(argv[2]);
  const int calls = std::atoi(argv[3]);
  mkdir(folder.c_str(), 0755);
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') unlink((folder + "/" + entry->d_name).c_str());
    }
    closedir(dir);
  }
  char name[32];
  for (int i = 0; i < names; ++i) {
    std::snprintf(name, sizeof name, "/track%05d.mp3", i);
    if (FILE* f = std::fopen((folder + name).c_str(), "w")) std::fclose(f);
  }

  NoPlayer player;
  PosixFolder posixFolder(folder);
  farplug::RemoteProcedures procedures(player, posixFolder, [] {});
  remote::RemoteControlServerStub stub(procedures);
  std::vector<uint8_t> response;
  const double bare = MicrosPerCall(calls, [&] { BareWalk(folder); });
  const double body = MicrosPerCall(calls, [&] {
    remote::RemoteFileList list;
    procedures.RemoteGetFileList(&list);
    remote::RemoteFree(list.fileNames);
  });
  const double stubbed = MicrosPerCall(calls, [&] {
    stub.Invoke(remote::kRemoteGetFileList, {}, rpc::kLocalDataRepresentation, response);
    rpc::EncodeResponseFragments(1, 0, response, rpc::kDefaultFragmentSize);
  });
  const double decode = MicrosPerCall(calls, [&] {
    remote::RemoteFileList list;
    uint32_t status = 0;
    remote::DecodeFileListResponse(response.data(), response.size(), rpc::kLocalDataRepresentation, list, status);
    remote::RemoteFree(list.fileNames);
  });
  std::printf("names %d bare_us %.1f body_us %.1f stub_and_fragments_us %.1f client_decode_us %.1f\n", names,
              bare, body, stubbed, decode);
  return 0;
}
