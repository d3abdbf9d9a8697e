// A RemoteControl client for interoperability tests: calls all five procedures on a server that
// answers like the test server, checks every answer, and checks that a call after the stop fails.
// Usage: rpc_test_client HOST PORT
#include <cstdio>
#include <cstring>
#include <string>

#include "rpc/protocol/RemoteControl.h"
#include "rpc/runtime/RemoteControlClient.h"
#include "rpc/runtime/RpcClient.h"

namespace {

// These counters are tallied by Check; main's exit status depends only on `failed`.
int passed = 0;
int failed = 0;

// Prints one line per check with its detail value, and flushes so that a parent reading through a
// pipe sees each result even if the client dies later. The conditional picks which counter to
// increment.
void Check(const char* name, bool ok, long detail) {
  std::printf("%s %s (%ld)\n", ok ? "ok  " : "FAIL", name, detail);
  std::fflush(stdout);
  ++(ok ? passed : failed);
}

// This must be the same wrapping formula the server computes. Unsigned arithmetic makes overflow
// well defined: for example, 273*31 + 40045*7 + 0 = 8463 + 280315 = 288778.
int32_t Answer(int32_t message, int32_t wParam, int32_t lParam) {
  return static_cast<int32_t>(static_cast<uint32_t>(message) * 31u +
                              static_cast<uint32_t>(wParam) * 7u + static_cast<uint32_t>(lParam));
}

}  // namespace

// Exits with 2 on bad usage, 1 if the binding cannot be made or any check failed, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: rpc_test_client HOST PORT\n");
    return 2;
  }
  std::string text;
  rpc::StringBindingCompose("", "ncacn_ip_tcp", argv[1], argv[2], "", text);
  rpc::RpcBinding clientBinding;
  if (rpc::BindingFromStringBinding(text, clientBinding) != rpc::kStatusOk) {
    std::printf("FAIL binding %s\n", text.c_str());
    return 1;
  }
  remote::RemoteControlClient client(clientBinding);
  try {
    // The last case uses -1 and INT32_MIN so that the products wrap.
    const int32_t cases[][3] = {{273, 40045, 0}, {1024, 0, 104}, {-1, INT32_MIN, 7}};
    for (const auto& c : cases) {
      int32_t result = client.RemoteSendMessage(c[0], c[1], c[2]);
      Check("RemoteSendMessage", result == Answer(c[0], c[1], c[2]), result);
    }
    remote::RemoteFileList list;
    // The file-list call takes the binding explicitly, in addition to the binding the client
    // already holds.
    uint32_t status = client.RemoteGetFileList(clientBinding, &list);
    Check("RemoteGetFileList status", status == remote::kFileListComplete, static_cast<long>(status));
    Check("RemoteGetFileList size", list.bufferSize == remote::kFileListBufferSize,
          static_cast<long>(list.bufferSize));
    // strcmp stops at the zero that the server writes after the names; whatever follows the zero
    // in the block is not compared.
    Check("RemoteGetFileList text",
          list.fileNames != nullptr &&
              std::strcmp(reinterpret_cast<const char*>(list.fileNames), "a.m3u\nb.m3u\nc.mp3\n") == 0,
          0);
    // The caller owns the block and returns it with RemoteFree, which must match the allocator
    // that produced it.
    remote::RemoteFree(list.fileNames);
    // The 0xe9 byte travels as it is, and the server prints it in hexadecimal for the harness to
    // compare.
    Check("RemoteChangeDirectory", client.RemoteChangeDirectory("C:\\Music\\r\xe9ve") == 1, 0);
    Check("RemoteAddFile empty", client.RemoteAddFile("") == 1, 0);
    // A 5000-character text gives a request body of 12 + 5001 bytes.
    std::string longText(5000, 'q');
    Check("RemoteAddFile long", client.RemoteAddFile(longText.c_str()) == 1, 0);
    // Reaching the next line without an exception counts as success for the stop call.
    client.RemoteStopServer();
    Check("RemoteStopServer", true, 0);
  } catch (const rpc::RpcException& e) {
    Check("no exception", false, static_cast<long>(e.Status()));
  }
  // After the stop, the server has unregistered the interface, so this call must throw; a normal
  // return counts as a failure.
  try {
    client.RemoteSendMessage(1, 2, 3);
    Check("call after stop fails", false, 0);
  } catch (const rpc::RpcException& e) {
    Check("call after stop fails", true, static_cast<long>(e.Status()));
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
