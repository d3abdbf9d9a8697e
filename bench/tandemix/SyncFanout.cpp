// The sync server's fan-out against bare Winsock loops in the same machine, all writing to raw
// members outside Wine (bench/tandemix/SyncMembers.cpp). Round after round, it presses Play in
// the Tandemix of this machine (a message sent to its window, as a click would), then writes the
// same one-byte command to every member of a bare group in turn, then to every member of a second
// bare group whose sockets report to a window (WSAAsyncSelect) as Tandemix's do, so that the load
// of the moment falls on all alike. Times are read from the performance counter, which Wine takes from the host's
// monotonic raw clock, the clock the members stamp their receipts with.
//   sync_fanout PORT MEMBERS ROUNDS PAUSE_MS     listens at PORT (bare) and PORT + 1 (notified)
// Prints "port N" once listening, then per round "tandemix START END", "bare START END" and
// "notified START END" (nanoseconds): the moment before the press or the first write, and the
// moment after the press's handler returned or the last write was taken.
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tandemix/win32/resource.h"
#include "tools/testkit/Wait.h"

namespace {

int64_t NowNanoseconds() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<int64_t>(f.QuadPart);
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<int64_t>(counter.QuadPart) / frequency * 1000000000 +
         static_cast<int64_t>(counter.QuadPart) % frequency * 1000000000 / frequency;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: sync_fanout PORT MEMBERS ROUNDS PAUSE_MS\n");
    return 2;
  }
  const int members = std::atoi(argv[2]);
  const int rounds = std::atoi(argv[3]);
  const DWORD pause = static_cast<DWORD>(std::atoi(argv[4]));
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
  HWND main = nullptr;
  WaitUntil([&] { return (main = FindWindowA("TMain", nullptr)) != nullptr; }, 30000);
  if (!main) {
    std::printf("error no Tandemix window\n");
    return 1;
  }
  const HWND playButton = GetDlgItem(main, IDC_PLAYPAUSEBTN);

  // The notified group's window; nothing reads its messages, as nothing in the loop needs them.
  const HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      nullptr, nullptr);
  std::vector<SOCKET> groups[2];
  for (int group = 0; group < 2; ++group) {
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(std::atoi(argv[1]) + group));
    if (listener == INVALID_SOCKET ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, SOMAXCONN) != 0) {
      std::printf("error %d\n", WSAGetLastError());
      return 1;
    }
    std::printf("port %d\n", std::atoi(argv[1]) + group);
    std::fflush(stdout);
    while (static_cast<int>(groups[group].size()) < members) {
      const SOCKET s = accept(listener, nullptr, nullptr);
      if (s == INVALID_SOCKET) return 1;
      if (group == 1) WSAAsyncSelect(s, window, WM_APP, FD_READ | FD_WRITE | FD_CLOSE);
      groups[group].push_back(s);
    }
    closesocket(listener);
  }
  std::printf("members %d\n", members);
  std::fflush(stdout);

  const char play = '3';
  for (int round = 0; round < rounds; ++round) {
    Sleep(pause);
    int64_t start = NowNanoseconds();
    SendMessageA(main, WM_COMMAND, MAKEWPARAM(IDC_PLAYPAUSEBTN, BN_CLICKED),
                 reinterpret_cast<LPARAM>(playButton));
    int64_t end = NowNanoseconds();
    std::printf("tandemix %lld %lld\n", static_cast<long long>(start), static_cast<long long>(end));
    for (int group = 0; group < 2; ++group) {
      Sleep(pause);
      start = NowNanoseconds();
      for (const SOCKET s : groups[group]) send(s, &play, 1, 0);
      end = NowNanoseconds();
      std::printf("%s %lld %lld\n", group == 0 ? "bare" : "notified", static_cast<long long>(start),
                  static_cast<long long>(end));
    }
    std::fflush(stdout);
  }
  // The reports that the notified group's sockets left in the queue: a platform that reports
  // every send as a chance to write again posts one a send, work for a window that asks for
  // them.
  int reports = 0;
  MSG message;
  while (PeekMessageA(&message, window, WM_APP, WM_APP, PM_REMOVE)) {
    if (WSAGETSELECTEVENT(message.lParam) == FD_WRITE) ++reports;
  }
  std::printf("notified-writable %d\n", reports);
  for (const auto& group : groups) {
    for (const SOCKET s : group) closesocket(s);
  }
  return 0;
}
