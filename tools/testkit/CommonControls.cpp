// Another process's common controls, read through memory of that process.
#include "tools/testkit/CommonControls.h"

#include <commctrl.h>

#include "tools/testkit/Wait.h"

namespace {

// A block of memory inside another process, for messages that pass pointers.
class RemoteBlock {
 public:
  // Same as above: when opening the process or allocating fails, Ok() is false and callers return
  // early.
  RemoteBlock(HWND window, size_t size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  }
  ~RemoteBlock() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;

  bool Ok() const { return address_ != nullptr; }
  void* Address() const { return address_; }
  // OFFSET lets the sentinel byte be written inside the text area without rewriting the item.
  bool Write(const void* data, size_t size, size_t offset = 0) {
    return WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, size,
                              nullptr) != FALSE;
  }
  // Keeps the memory for the process's life: a message posted with its address may yet come.
  void Leak() { address_ = nullptr; }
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

std::string StatusBarText(HWND statusBar, int part) {
  RemoteBlock block(statusBar, 1024);
  if (!block.Ok()) return "<no access>";
  const LRESULT result = SendMessageA(statusBar, SB_GETTEXTA, part,
                                      reinterpret_cast<LPARAM>(block.Address()));
  char text[1024] = {};
  block.Read(text, sizeof text - 1);
  text[LOWORD(result) < sizeof text ? LOWORD(result) : sizeof text - 1] = '\0';
  return text;
}

int ListViewCount(HWND listView) {
  return static_cast<int>(SendMessageA(listView, LVM_GETITEMCOUNT, 0, 0));
}

std::string ListViewText(HWND listView, int row, int column) {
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
  text[length >= 0 && length < 512 ? length : 511] = '\0';
  return text;
}

// Posting puts the request behind earlier posted messages in the list's queue, so the text
// reflects them. The answer is detected by watching the first byte of the remote text buffer
// change, not by a return value.
bool ListViewTextQueued(HWND listView, int row, int column, std::string& text,
                        DWORD timeoutMs) {
  constexpr size_t kMax = 512;
  RemoteBlock block(listView, sizeof(LVITEMA) + kMax);
  if (!block.Ok()) return false;
  LVITEMA item = {};
  item.iSubItem = column;
  item.cchTextMax = kMax - 1;
  item.pszText = static_cast<char*>(block.Address()) + sizeof(LVITEMA);
  // A text never has this byte first: the list has answered once it is gone.
  const char unanswered = '\x7f';
  // Writes the item, then the sentinel at the start of the text buffer, before posting; any failed
  // step returns false before a message can refer to the block.
  if (!block.Write(&item, sizeof item) || !block.Write(&unanswered, 1, sizeof item) ||
      !PostMessageA(listView, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                    reinterpret_cast<LPARAM>(block.Address()))) {
    return false;
  }
  char first = unanswered;
  // The block must outlive the posted message, so a list that never answers keeps it.
  if (!PollUntil([&] { return block.Read(&first, 1, sizeof item) && first != unanswered; },
                 timeoutMs)) {
    // On time-out the message may still arrive and write into the block, so its memory is not
    // freed; the process handle is still closed.
    block.Leak();
    return false;
  }
  char buffer[kMax] = {};
  // The buffer starts zeroed and 511 bytes are read, so text stops at the list's terminator or at
  // 511 characters.
  block.Read(buffer, kMax - 1, sizeof item);
  text = buffer;
  return true;
}

// The mask always covers both flags, so STATE sets each of them: for example, state 0 clears
// selection and focus of the row.
bool ListViewSetState(HWND listView, int row, UINT state) {
  RemoteBlock block(listView, sizeof(LVITEMA));
  if (!block.Ok()) return false;
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = state;
  return block.Write(&item, sizeof item) &&
         SendMessageA(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(block.Address())) != FALSE;
}

// Both flags set; the mask leaves other rows untouched.
bool ListViewSelect(HWND listView, int row) {
  return ListViewSetState(listView, row, LVIS_SELECTED | LVIS_FOCUSED);
}

RECT ListViewRowRect(HWND listView, int row) {
  RECT r = {};
  RemoteBlock block(listView, sizeof r);
  if (!block.Ok()) return r;
  // The portion code goes into left before sending, as LVM_GETITEMRECT expects; a failed send or
  // read gives an all-zero RECT.
  r.left = LVIR_BOUNDS;
  block.Write(&r, sizeof r);
  if (!SendMessageA(listView, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(block.Address())) ||
      !block.Read(&r, sizeof r)) {
    return RECT{};
  }
  MapWindowPoints(listView, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}
