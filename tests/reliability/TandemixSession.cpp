// Tandemix driven through its controls, and raw peers of its group.
#include "tests/reliability/TandemixSession.h"

#include <commctrl.h>
#include <shlwapi.h>

#include "tandemix/win32/resource.h"

namespace tandemix_session {

namespace {

// Registry path under HKEY_CURRENT_USER that SaveSettings deletes and then fills again.
constexpr char kKey[] = "Software\\quenby\\Tandemix";

// Writes one REG_DWORD; a bool argument arrives as 0 or 1.
void SetNumber(HKEY key, const char* name, DWORD value) {
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Its constructor asks for Winsock 2.2, and StartWinsock holds the only instance.
struct Winsock {
  Winsock() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
};

// The function-local static is built on the first call only, so every socket user may call this
// first and Winsock still starts once per process.
void StartWinsock() { static Winsock winsock; }

}  // namespace

void SaveSettings(bool server, bool syncPrompt, uint16_t port) {
  // The whole key goes first so that no value from an earlier run survives next to the five
  // written below; if the key cannot be created again, it stays deleted and nothing is written.
  SHDeleteKeyA(HKEY_CURRENT_USER, kKey);
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  SetNumber(key, "Server", server);
  SetNumber(key, "SyncPrompt", syncPrompt);
  SetNumber(key, "SuggestMusic", 0);
  SetNumber(key, "GradiantTitle", 0);
  SetNumber(key, "Port", port);
  RegCloseKey(key);
}

uint16_t FreeGroupPort() {
  StartWinsock();
  // Spread over the range by process, so that runs side by side rarely try the same one.
  for (uint16_t offset = 0; offset < 2000; ++offset) {
    // The port lies in 2048..4095: with process id 1000 and offset 0, 7000 % 2048 is 856, giving
    // 2904, and each further offset tries the next port, wrapping from 4095 back to 2048.
    const uint16_t port = static_cast<uint16_t>(2048 + (GetCurrentProcessId() * 7 + offset) % 2048);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // The address is left zeroed (INADDR_ANY), so the bind fails when the port is taken on any
    // local address; the socket closes at once, so the port is only known free at this moment.
    const bool free = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    closesocket(s);
    if (free) return port;
  }
  // Reached only when all 2000 tries failed.
  return 4096;
}

double Now() {
  // The frequency is fixed for the system, so it is read once, and the counter is system-wide, so
  // readings from different threads compare.
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Ticks to milliseconds: a count of 25,000,000 at 10,000,000 ticks per second gives 2500.
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

DWORD Window::ProcessId() const { return WindowProcessId(main_); }

std::string Window::Status(int part) const {
  return StatusBarText(ChildById(main_, IDC_STATUSBAR), part);
}

bool Window::WaitForStatus(const std::string& prefix, DWORD timeoutMs) const {
  // rfind from position 0 can match only at the start, so this is a prefix test on status part 1,
  // polled until it holds or the timeout passes.
  return WaitUntil([&] { return Status(1).rfind(prefix, 0) == 0; }, timeoutMs);
}

void Window::Click(int id) const {
  // The lParam carries the button's own handle, as a real BN_CLICKED notification from that
  // control does.
  PostMessageA(main_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(ChildById(main_, id)));
}

// The high word of wParam is zero, the code a menu item sends, and lParam names no control.
void Window::Command(int id) const { PostMessageA(main_, WM_COMMAND, id, 0); }

bool Window::Select(const std::string& path, double* okAt) const {
  Click(IDC_SELECTBTN);
  HWND dialog = nullptr;
  WaitUntil(
      [&] {
        dialog = FindProcessWindow(ProcessId(), "#32770");
        return dialog && WindowText(dialog) == "Select Music";
      },
      60000);
  // WaitUntil's result is not used, so dialog and title are checked again: a #32770 window of
  // another title found at the timeout counts as failure.
  if (!dialog || WindowText(dialog) != "Select Music") return false;
  // The explorer-style dialog's file name box, then its Open button.
  HWND name = ChildById(dialog, 0x47C);
  // Two control ids are tried in turn; without either box there is nothing to type into.
  if (!name) name = ChildById(dialog, 0x480);
  if (!name) return false;
  SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  // Taken just before the OK is posted, so callers can measure from the moment it went out.
  if (okAt) *okAt = Now();
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  // True only when the dialog has closed within 60 s.
  return WaitUntil([&] { return !IsWindow(dialog); }, 60000);
}

void Window::Chat(const std::string& line) const {
  // Sent rather than posted, so the text is in the box before the posted click below is handled.
  SendMessageA(ChildById(main_, IDC_MESSAGETEXT), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(line.c_str()));
  Click(IDC_MESSAGEBTN);
}

bool Window::SelectRow(int row) const {
  const HWND list = ChildById(main_, IDC_CLIENTLIST);
  // Every other row unselected first: the list lets several be selected.
  return ListViewSetState(list, -1, 0) && ListViewSelect(list, row);
}

bool Window::SetVolume(int position) const {
  const HWND tracker = ChildById(main_, IDC_VOLUMETRACKER);
  // The tracker may be disabled at first; if it is not enabled within 30 s, nothing is moved.
  if (!WaitUntil([&] { return IsWindowEnabled(tracker) != FALSE; }, 30000)) return false;
  SendMessageA(tracker, TBM_SETPOS, TRUE, position);
  // TBM_SETPOS moves only the thumb and tells the parent nothing, so the scroll message a drag
  // would end with is sent to the main window by hand.
  SendMessageA(main_, WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
               reinterpret_cast<LPARAM>(tracker));
  return true;
}

int Window::Rows() const { return ListViewCount(ChildById(main_, IDC_CLIENTLIST)); }

bool Window::RowTextQueued(int row, int column, std::string& text, DWORD timeoutMs) const {
  return ListViewTextQueued(ChildById(main_, IDC_CLIENTLIST), row, column, text, timeoutMs);
}

size_t Window::ChatLength() const {
  DWORD_PTR length = 0;
  // Bounded at 15 s so a window that does not answer cannot hang the caller; on timeout the length
  // stays 0.
  SendMessageTimeoutA(ChildById(main_, IDC_CHAT), WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 15000,
                      &length);
  return static_cast<size_t>(length);
}

std::string Window::RowText(int row, int column) const {
  return ListViewText(ChildById(main_, IDC_CLIENTLIST), row, column);
}

Peer::~Peer() {
  // Closed before the join so that a recv blocking the reader returns and the join can end.
  if (socket_ != INVALID_SOCKET) {
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }
  if (reader_.joinable()) reader_.join();
}

bool Peer::Connect(uint16_t port) {
  StartWinsock();
  socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket_ == INVALID_SOCKET) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  // On failure no reader is started; the socket stays open until Leave, Abort or the destructor
  // closes it.
  if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
  reader_ = std::thread([this] { ReadLoop(); });
  return true;
}

void Peer::ReadLoop() {
  char buffer[4096];
  for (;;) {
    const int got = recv(socket_, buffer, sizeof buffer, 0);
    // Zero when the server closed its side, negative on an error, including this socket being
    // closed by Leave, Abort or the destructor.
    if (got <= 0) break;
    // Stamped before taking the lock, so a caller holding it does not delay the time.
    const double at = Now();
    std::lock_guard<std::mutex> lock(mutex_);
    received_.append(buffer, static_cast<size_t>(got));
    // Cumulative length, not this read's size: reads of 3 and then 5 bytes record 3 and 8.
    arrivals_.emplace_back(received_.size(), at);
  }
  // Set only after the last read has been appended.
  closed_ = true;
}

bool Peer::Send(const std::string& bytes) {
  size_t sent = 0;
  // send may take fewer bytes than asked, so it is called again for the rest; an error or zero
  // ends with false.
  while (sent < bytes.size()) {
    const int n = send(socket_, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool Peer::ChatAndWait(const std::string& text, DWORD timeoutMs) {
  const std::string message = "0127.0.0.1: " + text;
  if (!Send(message)) return false;
  // A close ends the wait early, and the second Contains makes that count as failure unless the
  // line had come first.
  return WaitUntil([&] { return Contains(message) || closed_; }, timeoutMs) && Contains(message);
}

bool Peer::Leave(DWORD timeoutMs) {
  // Sends the FIN while the read side stays open, so the reader keeps collecting what the server
  // still sends until it closes too.
  shutdown(socket_, SD_SEND);
  const bool ended = WaitUntil([&] { return closed_.load(); }, timeoutMs);
  // Closed even when the wait timed out, which ends a recv still blocking and lets the join
  // return.
  closesocket(socket_);
  socket_ = INVALID_SOCKET;
  if (reader_.joinable()) reader_.join();
  return ended;
}

void Peer::Abort() {
  // Linger on with zero seconds makes closesocket reset the connection instead of closing it
  // gracefully.
  linger hard = {1, 0};
  setsockopt(socket_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
  closesocket(socket_);
  socket_ = INVALID_SOCKET;
  if (reader_.joinable()) reader_.join();
}

std::string Peer::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

bool Peer::Contains(const std::string& bytes) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_.find(bytes) != std::string::npos;
}

double Peer::ArrivalOf(size_t length) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Entries grow in length, so the first at or past length is the read that reached it: with (3,
  // t1) and (8, t2), ArrivalOf(5) gives t2.
  for (const auto& [size, at] : arrivals_) {
    if (size >= length) return at;
  }
  return -1;
}

}  // namespace tandemix_session
