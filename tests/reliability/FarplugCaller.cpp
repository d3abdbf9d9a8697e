// A farplug client in a process of its own, for tests that end it in the middle of a call:
//   farplug_caller PORT
// calls RemoteSendMessage (the player's state) once, and prints the answer.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rpc/runtime/RemoteControlClient.h"
#include "rpc/runtime/RpcClient.h"
#include "host/PlayerMessages.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  rpc::RpcBinding binding;
  rpc::BindingFromStringBinding(std::string("ncacn_ip_tcp:127.0.0.1[") + argv[1] + "]", binding);
  remote::RemoteControlClient client(binding);
  try {
    std::printf("answer %d\n", client.RemoteSendMessage(host::kMsgPlayer, 0, host::kIpcIsPlaying));
  } catch (const rpc::RpcException& e) {
    std::printf("failed %s\n", e.what());
    return 1;
  }
  return 0;
}
