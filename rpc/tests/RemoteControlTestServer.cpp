// A RemoteControl server for interoperability tests and the benchmark: prints its port, reports
// what reaches the procedures on standard output, and exits when RemoteStopServer is called.
//   rpc_test_server [PORT [NAMES]]   NAMES: the file list holds that many names instead
//   --idle-timeout=MILLISECONDS, anywhere, sets the server's idle deadline
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rpc/protocol/RemoteControl.h"
#include "rpc/protocol/RemoteControlServerStub.h"
#include "rpc/runtime/RpcServer.h"

namespace {

class ReportingProcedures : public remote::RemoteControlProcedures {
 public:
  void SetServer(rpc::RpcServer* server) { server_ = server; }
  void SetNames(int names) { names_ = names; }

  // A fixed function of the three values, so a peer can check the answer without a player.
  int32_t RemoteSendMessage(int32_t message, int32_t wParam, int32_t lParam) override {
    return static_cast<int32_t>(static_cast<uint32_t>(message) * 31u +
                                static_cast<uint32_t>(wParam) * 7u + static_cast<uint32_t>(lParam));
  }

  uint32_t RemoteGetFileList(remote::RemoteFileList* list) override {
    static const char kText[] = "a.m3u\nb.m3u\nc.mp3\n";
    list->bufferSize = remote::kFileListBufferSize;
    list->fileNames = static_cast<uint8_t*>(remote::RemoteAllocate(remote::kFileListBufferSize));
    if (list->fileNames == nullptr) return remote::kFileListCutShort;
    std::memset(list->fileNames, 0, remote::kFileListBufferSize);
    if (names_ < 0) {
      std::memcpy(list->fileNames, kText, sizeof kText);
      return remote::kFileListComplete;
    }
    // The benchmark's list, as the platform peer writes it: track0000.mp3 and so on.
    char* at = reinterpret_cast<char*>(list->fileNames);
    char* const end = at + remote::kFileListBufferSize - 1;
    for (int i = 0; i < names_ && end - at > 16; ++i) at += std::snprintf(at, 16, "track%04d.mp3\n", i);
    return remote::kFileListComplete;
  }

  int32_t RemoteChangeDirectory(const char* text) override {
    Report("cd", text);
    return 1;
  }

  int32_t RemoteAddFile(const char* text) override {
    Report("add", text);
    return 1;
  }

  void RemoteStopServer() override {
    Report("stop", "");
    server_->StopListening();
    server_->UnregisterIf(nullptr);
  }

 private:
  // Texts are printed as hexadecimal so that any byte survives the trip through a pipe.
  static void Report(const char* what, const char* text) {
    std::printf("%s ", what);
    for (const char* p = text; *p != 0; ++p) std::printf("%02x", static_cast<unsigned char>(*p));
    std::printf("\n");
    std::fflush(stdout);
  }

  rpc::RpcServer* server_ = nullptr;
  int names_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  // The server goes first at exit: it stops using the stub before the stub goes.
  ReportingProcedures procedures;
  remote::RemoteControlServerStub stub(procedures);
  rpc::RpcServer server;
  procedures.SetServer(&server);
  std::vector<const char*> positional;
  static const char kIdleOption[] = "--idle-timeout=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kIdleOption, sizeof kIdleOption - 1) == 0) {
      server.SetIdleTimeout(std::atoi(argv[i] + sizeof kIdleOption - 1));
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() > 1) procedures.SetNames(std::atoi(positional[1]));
  rpc::RpcStatus status = !positional.empty()
                              ? server.UseProtseqEp("ncacn_ip_tcp", 20, positional[0])
                              : server.UseProtseq("ncacn_ip_tcp", 20);
  if (status != rpc::kStatusOk) {
    std::printf("error %u\n", static_cast<unsigned>(status));
    return 1;
  }
  server.RegisterIf(&stub);
  std::printf("port %s\n", server.Endpoint().c_str());
  std::fflush(stdout);
  status = server.Listen(1, 20);
  std::printf("listen returned %u\n", static_cast<unsigned>(status));
  std::fflush(stdout);
  return status == rpc::kStatusOk ? 0 : 1;
}
