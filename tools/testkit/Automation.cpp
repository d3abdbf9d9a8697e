// Driving another process's windows as an automation tool does.
#include "tools/testkit/Automation.h"

#include <commctrl.h>

namespace {

// State handed to MatchWindow through EnumWindows' LPARAM; found stays null when no top-level
// window matches.
struct Search {
  DWORD processId;
  const char* className;
  bool visibleOnly;
  HWND found;
};

// Returning TRUE lets EnumWindows go on to the next window, and FALSE stops it, so the first
// window that passes the process, visibility and class checks (in that order) is kept.
BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search->processId) return TRUE;
  if (search->visibleOnly && !IsWindowVisible(window)) return TRUE;
  if (ClassName(window) != search->className) return TRUE;
  search->found = window;
  return FALSE;
}

// EnumChildWindows also visits children of children, so the vector ends up holding every
// descendant, not just direct children.
BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

// A block of memory inside another process, for messages that pass pointers.
class RemoteBlock {
 public:
  // When OpenProcess or VirtualAllocEx fails, address_ stays null and Ok() is false; callers check
  // Ok() before using Address().
  RemoteBlock(HWND window, size_t size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  }
  // Frees and closes only what the constructor obtained, so a block that failed halfway is still
  // torn down correctly.
  ~RemoteBlock() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;

  bool Ok() const { return address_ != nullptr; }
  void* Address() const { return address_; }
  bool Write(const void* data, size_t size) {
    return WriteProcessMemory(process_, address_, data, size, nullptr) != FALSE;
  }
  // OFFSET counts bytes from the start of the block, so one block can hold a struct with a text
  // buffer after it.
  bool Read(void* data, size_t size, size_t offset = 0) {
    return ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, size,
                             nullptr) != FALSE;
  }
  size_t Size() const { return size_; }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  size_t size_;
};

}  // namespace

// For example, "/tmp/a b" becomes "Z:\tmp\a b"; only slashes are changed.
std::string WindowsPath(const std::string& linuxPath) {
  std::string path = "Z:" + linuxPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// CreateProcessA may write into its command-line argument, so the text is copied into a writable,
// NUL-terminated buffer. On failure process_ is zeroed, so Started() is false and the destructor
// does nothing.
ProgramProcess::ProgramProcess(const std::string& commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  std::vector<char> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back('\0');
  if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process_)) {
    process_ = {};
  }
}

ProgramProcess::~ProgramProcess() {
  if (!process_.hProcess) return;
  // A zero time-out only tests the process; a program that has already ended is not killed.
  // Otherwise it is ended with code 99, waited for up to 5 s, and only then are the handles
  // closed.
  if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

HWND ProgramProcess::WaitForWindow(const char* className, DWORD timeoutMs) const {
  HWND found = nullptr;
  // Each poll assigns found, so a time-out returns nullptr from the last failed search.
  WaitUntil([&] { return (found = FindProcessWindow(Id(), className)) != nullptr; }, timeoutMs);
  return found;
}

HWND ProgramProcess::WaitForMessageBox(DWORD timeoutMs) const {
  return WaitForWindow("#32770", timeoutMs);
}

bool ProgramProcess::WaitForExit(DWORD timeoutMs) const {
  return process_.hProcess && WaitForSingleObject(process_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

void ProgramProcess::Close(HWND window, DWORD timeoutMs) {
  // The close is posted, not sent, so a window that never handles it cannot block this call. If
  // the process has not ended within timeoutMs, it is killed; with no process, nothing happens.
  if (window) PostMessageA(window, WM_CLOSE, 0, 0);
  if (!WaitForExit(timeoutMs) && process_.hProcess) TerminateProcess(process_.hProcess, 99);
}

HWND FindProcessWindow(DWORD processId, const char* className, bool visibleOnly) {
  Search search = {processId, className, visibleOnly, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The buffer starts zeroed and the send gives up after 15 s, so a hung or failing window yields an
// empty string. At most 4095 characters come back.
std::string WindowText(HWND window) {
  char text[4096] = {};
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                      SMTO_NORMAL, 15000, nullptr);
  return text;
}

std::string ClassName(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

HWND ChildById(HWND parent, int id) {
  for (HWND child : Children(parent)) {
    if (GetDlgCtrlID(child) == id) return child;
  }
  return nullptr;
}

std::string MessageBoxText(HWND box) {
  // The message is the static text that is not the icon.
  for (HWND child : Children(box)) {
    // Returns the first Static child with non-empty text, which passes over a Static that shows
    // only the icon.
    if (ClassName(child) == "Static" && !WindowText(child).empty()) return WindowText(child);
  }
  return std::string();
}

std::string StatusBarText(HWND statusBar, int part) {
  // SB_GETTEXT writes into the pointer it is given, and the status bar reads that address in its
  // own process, hence the remote block.
  RemoteBlock block(statusBar, 1024);
  if (!block.Ok()) return "<no access>";
  const LRESULT result = SendMessageA(statusBar, SB_GETTEXTA, part,
                                      reinterpret_cast<LPARAM>(block.Address()));
  char text[1024] = {};
  block.Read(text, sizeof text - 1);
  // The low word of the result is the text length. For example, 5 puts the terminator at text[5];
  // any length of 1024 or more is cut at 1023.
  text[LOWORD(result) < sizeof text ? LOWORD(result) : sizeof text - 1] = '\0';
  return text;
}

int ListViewCount(HWND listView) {
  return static_cast<int>(SendMessageA(listView, LVM_GETITEMCOUNT, 0, 0));
}

std::string ListViewText(HWND listView, int row, int column) {
  // Layout in the other process: the LVITEMA at offset 0, then a 512-byte text buffer at offset
  // sizeof(LVITEMA), which pszText points to.
  RemoteBlock block(listView, sizeof(LVITEMA) + 512);
  if (!block.Ok()) return "<no access>";
  LVITEMA item = {};
  item.iSubItem = column;
  item.cchTextMax = 511;
  item.pszText = static_cast<char*>(block.Address()) + sizeof(LVITEMA);
  block.Write(&item, sizeof item);
  const LRESULT length = SendMessageA(listView, LVM_GETITEMTEXTA, row,
                                      reinterpret_cast<LPARAM>(block.Address()));
  char text[512] = {};
  block.Read(text, 511, sizeof(LVITEMA));
  // The result is the number of characters copied. A negative or too-large result falls back to
  // 511, the last byte read.
  text[length >= 0 && length < 512 ? length : 511] = '\0';
  return text;
}

bool ListViewSelect(HWND listView, int row) {
  RemoteBlock block(listView, sizeof(LVITEMA));
  if (!block.Ok()) return false;
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  block.Write(&item, sizeof item);
  return SendMessageA(listView, LVM_SETITEMSTATE, row,
                      reinterpret_cast<LPARAM>(block.Address())) != FALSE;
}

RECT ListViewRowRect(HWND listView, int row) {
  RECT r = {};
  RemoteBlock block(listView, sizeof r);
  if (!block.Ok()) return r;
  // LVM_GETITEMRECT takes the portion wanted in left on input, so the rectangle is written into
  // the block before the message is sent.
  r.left = LVIR_BOUNDS;
  block.Write(&r, sizeof r);
  if (!SendMessageA(listView, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(block.Address())) ||
      !block.Read(&r, sizeof r)) {
    return RECT{};
  }
  // The list view returns client coordinates; mapping the two POINTs of the RECT turns them into
  // screen coordinates.
  MapWindowPoints(listView, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}
