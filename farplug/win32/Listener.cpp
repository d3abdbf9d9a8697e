// listenerMain, stopListening and the bounded, message-handling wait of shutdown.
#include "farplug/win32/Listener.h"

#include <windows.h>

#include <atomic>

#include "rpc/protocol/RemoteControlServerStub.h"
#include "rpc/runtime/RpcServer.h"
#include "rpc/runtime/Socket.h"
#include "farplug/core/RemoteProcedures.h"
#include "farplug/core/ServerSettings.h"
#include "farplug/win32/Win32PlayerAccess.h"

namespace farplug {

namespace {

constexpr unsigned kMaxCalls = 20;
constexpr char kProtocolSequence[] = "ncacn_ip_tcp";
// How often the wait repeats the stop request: a listen that began after the first request
// (the listener runs at the lowest priority and may be late) still has to hear one.
constexpr DWORD kStopRepeatMs = 50;
// Past this shutdown gives up waiting rather than hang the player: a peer that stops reading
// can hold a reply, and with it the end of the listen, in flight forever.
constexpr DWORD kWaitLimitMs = 5000;

Win32PlayerWindow playerWindow;
Win32Folder currentFolder;
RemoteProcedures procedures(playerWindow, currentFolder, stopListening);
remote::RemoteControlServerStub stub(procedures);

// The local server: made before the listener starts, released by FinishListener once the
// listener has ended. Never destroyed while a thread may still run inside it.
std::atomic<rpc::RpcServer*> server{nullptr};
HANDLE listenerThread = nullptr;

DWORD WINAPI listenerMain(LPVOID parameter) {
  const auto portNumber = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parameter));
  try {
    rpc::RpcServer& local = *server.load();
    if (local.UseProtseqEp(kProtocolSequence, kMaxCalls, EndpointText(portNumber)) !=
        rpc::kStatusOk) {
      return 1;
    }
    local.RegisterIf(&stub);
    local.Listen(1, kMaxCalls);
  } catch (...) {
    // The runtime could not get memory or a thread: end quietly, the player keeps running.
    return 1;
  }
  return 0;
}

// Lets SendMessage calls from other threads reach the player's window while this thread waits.
void HandleSentMessages() {
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

// Waits for `thread` until `start` + kWaitLimitMs, handling sent messages meanwhile; calls
// `onIdle` each time the wait has seen nothing for kStopRepeatMs.
template <typename OnIdle>
bool WaitForThread(HANDLE thread, DWORD start, OnIdle onIdle) {
  for (;;) {
    // Sent messages already queued do not wake the wait below: handle them first.
    HandleSentMessages();
    const DWORD waited = MsgWaitForMultipleObjects(1, &thread, FALSE, kStopRepeatMs, QS_SENDMESSAGE);
    if (waited == WAIT_OBJECT_0) return true;
    if (waited == WAIT_FAILED || GetTickCount() - start >= kWaitLimitMs) return false;
    if (waited == WAIT_TIMEOUT) onIdle();
  }
}

DWORD WINAPI CloseServerMain(LPVOID local) {
  delete static_cast<rpc::RpcServer*>(local);
  return 0;
}

// Threads may still run in this library: keep it mapped until the process ends.
bool KeepLibraryLoaded() {
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCSTR>(&KeepLibraryLoaded), &self);
  return false;
}

}  // namespace

void StartListener(uint32_t portNumber) {
  server.store(new rpc::RpcServer);
  listenerThread = CreateThread(nullptr, 0, listenerMain,
                                reinterpret_cast<LPVOID>(static_cast<uintptr_t>(portNumber)), 0,
                                nullptr);
  if (listenerThread != nullptr) SetThreadPriority(listenerThread, THREAD_PRIORITY_LOWEST);
}

void stopListening() {
  rpc::RpcServer* local = server.load();
  if (local == nullptr) return;
  local->StopListening();
  local->UnregisterIf(nullptr);
}

bool FinishListener() {
  const DWORD start = GetTickCount();
  if (listenerThread != nullptr && !WaitForThread(listenerThread, start, stopListening)) {
    return KeepLibraryLoaded();
  }
  rpc::RpcServer* local = server.exchange(nullptr);
  if (local == nullptr) return true;
  // No call is in progress and none can start, but a connection may still be sending to a peer
  // that stopped reading: close the endpoint on a thread of its own, within the same limit.
  HANDLE closer = CreateThread(nullptr, 0, CloseServerMain, local, 0, nullptr);
  if (closer == nullptr) return KeepLibraryLoaded();
  const bool closed = WaitForThread(closer, start, [] {});
  CloseHandle(closer);
  if (!closed) return KeepLibraryLoaded();
  // Every socket of the plug-in is closed and no thread of it is left in a socket call: Winsock
  // goes back now, never from DllMain at unload (a pinned library would get there only at
  // process exit, perhaps in the middle of another thread's socket call).
  rpc::Socket::ReleaseNetwork();
  return true;
}

}  // namespace farplug
