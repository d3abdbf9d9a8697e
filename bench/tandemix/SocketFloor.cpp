// The floor under a sync group's start spread: the one-way time of one small TCP message between
// two machines, as plain blocking Winsock delivers it. The sender stamps each message with the
// performance counter, which every process of the host reads from the same clock, and the
// receiver takes the difference when recv returns.
//   socket_floor receive PORT COUNT       prints "port N", then the figures once COUNT have come
//   socket_floor receive-notified PORT COUNT
//       the same, but told of each message by a window message (WSAAsyncSelect) and reading it
//       then, as a Tandemix member receives its commands: that path's own floor
//   socket_floor player-calls COUNT
//       the two player calls a member makes before each command, timed alone against the
//       player of this machine: a look-up of its window by class, and a version query
//   socket_floor send HOST PORT COUNT     one message every 20 ms, as presses on an idle link
//   socket_floor member HOST PORT LISTEN COUNT
//       the member path against the floor, taken in turns: listens at LISTEN for one Tandemix
//       member, connects to a receiver at HOST PORT, then COUNT times sends the receiver a stamped
//       message and the member a Play command ("3"), printing "play NANOSECONDS" for each
#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kPauseMs = 20;

int64_t NowNanos() {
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

int64_t NowMicros() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<int64_t>(f.QuadPart);
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<int64_t>(counter.QuadPart) / frequency * 1000000 +
         static_cast<int64_t>(counter.QuadPart) % frequency * 1000000 / frequency;
}

bool ReceiveAll(SOCKET s, char* data, int size) {
  while (size > 0) {
    const int got = recv(s, data, size, 0);
    if (got <= 0) return false;
    data += got;
    size -= got;
  }
  return true;
}

// Listens at `port` (0: any) and prints "port N"; INVALID_SOCKET after printing the error.
SOCKET ListenAndAnnounce(const char* port) {
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(std::atoi(port)));
  if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0) {
    std::printf("error %d\n", WSAGetLastError());
    if (listener != INVALID_SOCKET) closesocket(listener);
    return INVALID_SOCKET;
  }
  int size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  std::printf("port %u\n", ntohs(address.sin_port));
  std::fflush(stdout);
  return listener;
}

// Prints the one-way figures; the exit status: 0 once `count` messages have come.
int ReportOneWay(std::vector<int64_t>& oneWay, int count) {
  if (oneWay.empty()) return 1;
  std::sort(oneWay.begin(), oneWay.end());
  std::printf("messages %zu median_us %lld min_us %lld max_us %lld\n", oneWay.size(),
              static_cast<long long>(oneWay[oneWay.size() / 2]), static_cast<long long>(oneWay.front()),
              static_cast<long long>(oneWay.back()));
  return static_cast<int>(oneWay.size()) >= count ? 0 : 1;
}

int Receive(const char* port, int count) {
  SOCKET listener = ListenAndAnnounce(port);
  if (listener == INVALID_SOCKET) return 1;
  SOCKET peer = accept(listener, nullptr, nullptr);
  if (peer == INVALID_SOCKET) return 1;
  std::vector<int64_t> oneWay;
  // Each message is the sender's stamp alone: 8 bytes, a sync command's size in one segment.
  char message[8];
  while (static_cast<int>(oneWay.size()) < count && ReceiveAll(peer, message, sizeof message)) {
    const int64_t now = NowMicros();
    int64_t stamp;
    std::memcpy(&stamp, message, sizeof stamp);
    oneWay.push_back(now - stamp);
  }
  closesocket(peer);
  closesocket(listener);
  return ReportOneWay(oneWay, count);
}

constexpr UINT kSocketMessage = WM_APP + 1;

struct NotifiedReceipts {
  SOCKET peer;
  int count;
  std::vector<int64_t> oneWay;
  std::string pending;  // bytes of a message not yet whole
};

LRESULT CALLBACK NotifiedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kSocketMessage) return DefWindowProcA(window, message, wParam, lParam);
  auto* receipts = reinterpret_cast<NotifiedReceipts*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (WSAGETSELECTEVENT(lParam) == FD_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  char data[512];
  const int got = recv(receipts->peer, data, sizeof data, 0);
  const int64_t now = NowMicros();
  if (got <= 0) {
    if (got == 0 || WSAGetLastError() != WSAEWOULDBLOCK) PostQuitMessage(0);
    return 0;
  }
  receipts->pending.append(data, static_cast<size_t>(got));
  while (receipts->pending.size() >= sizeof(int64_t)) {
    int64_t stamp;
    std::memcpy(&stamp, receipts->pending.data(), sizeof stamp);
    receipts->pending.erase(0, sizeof stamp);
    receipts->oneWay.push_back(now - stamp);
  }
  if (static_cast<int>(receipts->oneWay.size()) >= receipts->count) PostQuitMessage(0);
  return 0;
}

int ReceiveNotified(const char* port, int count) {
  SOCKET listener = ListenAndAnnounce(port);
  if (listener == INVALID_SOCKET) return 1;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = NotifiedProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "SocketFloorReceiver";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowA("SocketFloorReceiver", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
  NotifiedReceipts receipts{accept(listener, nullptr, nullptr), count, {}, {}};
  if (window == nullptr || receipts.peer == INVALID_SOCKET) return 1;
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&receipts));
  if (WSAAsyncSelect(receipts.peer, window, kSocketMessage, FD_READ | FD_CLOSE) != 0) return 1;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  closesocket(receipts.peer);
  closesocket(listener);
  DestroyWindow(window);
  return ReportOneWay(receipts.oneWay, count);
}

int PlayerCalls(int count) {
  constexpr char kPlayerClass[] = "Winamp v1.x";
  HWND player = nullptr;
  for (int i = 0; i < 100 && (player = FindWindowA(kPlayerClass, nullptr)) == nullptr; ++i) Sleep(50);
  if (player == nullptr || count <= 0) return 1;
  const int64_t start = NowNanos();
  for (int i = 0; i < count; ++i) player = FindWindowA(kPlayerClass, nullptr);
  const int64_t looked = NowNanos();
  DWORD_PTR answer = 0;
  for (int i = 0; i < count; ++i) {
    SendMessageTimeoutA(player, WM_USER, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);  // the version
  }
  const int64_t asked = NowNanos();
  int windows = 0;
  for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) ++windows;
  std::printf("player_calls lookup_us %lld version_query_us %lld top_level_windows %d\n",
              static_cast<long long>((looked - start) / count / 1000),
              static_cast<long long>((asked - looked) / count / 1000), windows);
  return 0;
}

SOCKET ConnectTo(const char* host, const char* port) {
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, port, &hints, &found) != 0) return INVALID_SOCKET;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  const bool connected = s != INVALID_SOCKET && connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
  freeaddrinfo(found);
  if (!connected && s != INVALID_SOCKET) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

// The member answers each command with a status report; read and dropped, so that its
// connection never fills.
DWORD WINAPI DrainMember(void* member) {
  char discard[512];
  while (recv(reinterpret_cast<SOCKET>(member), discard, sizeof discard, 0) > 0) {
  }
  return 0;
}

int Member(const char* host, const char* port, const char* listenPort, int count) {
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(std::atoi(listenPort)));
  if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0) {
    std::printf("error %d\n", WSAGetLastError());
    return 1;
  }
  std::printf("listening %s\n", listenPort);
  std::fflush(stdout);
  SOCKET member = accept(listener, nullptr, nullptr);
  SOCKET receiver = ConnectTo(host, port);
  if (member == INVALID_SOCKET || receiver == INVALID_SOCKET) {
    std::printf("error %d\n", WSAGetLastError());
    return 1;
  }
  CloseHandle(CreateThread(nullptr, 0, DrainMember, reinterpret_cast<void*>(member), 0, nullptr));
  char message[8];
  const char play = '3';
  for (int i = 0; i < count; ++i) {
    Sleep(kPauseMs * 10);
    const int64_t stamp = NowMicros();
    std::memcpy(message, &stamp, sizeof stamp);
    if (send(receiver, message, sizeof message, 0) != static_cast<int>(sizeof message)) return 1;
    Sleep(kPauseMs * 10);
    const int64_t sent = NowNanos();
    if (send(member, &play, 1, 0) != 1) return 1;
    std::printf("play %lld\n", static_cast<long long>(sent));
    std::fflush(stdout);
  }
  shutdown(receiver, SD_SEND);
  char rest;
  recv(receiver, &rest, 1, 0);
  closesocket(receiver);
  closesocket(member);
  closesocket(listener);
  return 0;
}

int Send(const char* host, const char* port, int count) {
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, port, &hints, &found) != 0) return 1;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  const bool connected = s != INVALID_SOCKET && connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
  freeaddrinfo(found);
  if (!connected) {
    std::printf("error %d\n", WSAGetLastError());
    return 1;
  }
  char message[8] = {};
  for (int i = 0; i < count; ++i) {
    Sleep(kPauseMs);
    const int64_t stamp = NowMicros();
    std::memcpy(message, &stamp, sizeof stamp);
    if (send(s, message, sizeof message, 0) != static_cast<int>(sizeof message)) return 1;
  }
  shutdown(s, SD_SEND);
  char rest;
  recv(s, &rest, 1, 0);  // the receiver closes once it has all
  closesocket(s);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
  if (argc == 4 && !std::strcmp(argv[1], "receive")) return Receive(argv[2], std::atoi(argv[3]));
  if (argc == 3 && !std::strcmp(argv[1], "player-calls")) return PlayerCalls(std::atoi(argv[2]));
  if (argc == 4 && !std::strcmp(argv[1], "receive-notified")) {
    return ReceiveNotified(argv[2], std::atoi(argv[3]));
  }
  if (argc == 5 && !std::strcmp(argv[1], "send")) return Send(argv[2], argv[3], std::atoi(argv[4]));
  if (argc == 6 && !std::strcmp(argv[1], "member")) {
    return Member(argv[2], argv[3], argv[4], std::atoi(argv[5]));
  }
  std::fprintf(stderr, "usage: socket_floor receive PORT COUNT | receive-notified PORT COUNT | player-calls COUNT | send HOST PORT COUNT | member HOST PORT LISTEN COUNT\n");
  return 2;
}
