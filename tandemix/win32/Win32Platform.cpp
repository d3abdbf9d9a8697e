// The platform pieces the roles and the window reach, on Win32.
#include "tandemix/win32/Win32Platform.h"

#include <commctrl.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <vector>

#include "tandemix/core/General.h"

void Win32Prompts::ShowError(const std::string& text) {
  MessageBoxA(owner_(), text.c_str(), "Error", MB_OK | MB_ICONERROR);
}

bool Win32Prompts::AskErrorYesNo(const std::string& text) {
  // The result is true only for Yes.
  return MessageBoxA(owner_(), text.c_str(), "Error", MB_YESNO | MB_ICONERROR) == IDYES;
}

bool Win32Prompts::AskConfirmation(const std::string& text) {
  return MessageBoxA(owner_(), text.c_str(), "Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Win32Prompts::ShowException(const std::string& text) {
  MessageBoxA(owner_(), text.c_str(), kApplicationTitle, MB_OK | MB_ICONERROR);
}

bool Win32Prompts::Execute(TOpenDialog& dialog) {
  // "Name|pattern|..." becomes the double-zero-terminated list the dialog takes.
  std::string filter = dialog.Filter;
  // For example, "Text|*.txt|All|*.*" becomes "Text\0*.txt\0All\0*.*" and then gets two more
  // zeros. The list therefore ends in a double zero even when the filter is empty.
  for (char& c : filter) {
    if (c == '|') c = '\0';
  }
  filter.append(2, '\0');
  std::vector<char> file(32768, '\0');
  // The buffer is zero-filled and one character is kept back, so the initial name always ends in a
  // zero. A longer name is cut short.
  dialog.FileName.copy(file.data(), file.size() - 1);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner_();
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  // An empty folder or title is passed as null, so the dialog uses its own default.
  ofn.lpstrInitialDir = dialog.InitialDir.empty() ? nullptr : dialog.InitialDir.c_str();
  ofn.lpstrTitle = dialog.Title.empty() ? nullptr : dialog.Title.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
  // On cancel or error, FileName keeps its old value.
  if (!GetOpenFileNameA(&ofn)) return false;
  dialog.FileName = file.data();
  return true;
}

void Win32Shell::Open(const std::string& target, int showCommand) {
  ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, showCommand);
}

unsigned Win32WaveOut::Count() { return waveOutGetNumDevs(); }

void Win32WaveOut::SetVolume(unsigned device, uint32_t volume) {
  // A device number in place of a handle, as the audio API allows.
  waveOutSetVolume(reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(device)), volume);
}

int ListViewClientList::Count() { return ListView_GetItemCount(listView_); }

std::string ListViewClientList::Text(int row, ClientColumn column) {
  char text[256] = {};
  // The text is cut to 255 characters plus its terminator.
  ListView_GetItemText(listView_, row, column, text, sizeof text);
  return text;
}

void ListViewClientList::Add(const std::string& address, const std::string& volume,
                             const std::string& balance, const std::string& status) {
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  // Using the current count as the index appends the row at the end. The insert message returns
  // the row it actually used, and the column texts are set on that row.
  item.iItem = Count();
  item.iImage = imageIndex_;
  item.pszText = const_cast<char*>(address.c_str());
  const int row = static_cast<int>(SendMessageA(listView_, LVM_INSERTITEMA, 0,
                                                reinterpret_cast<LPARAM>(&item)));
  SetText(row, kColumnVolume, volume);
  SetText(row, kColumnBalance, balance);
  SetText(row, kColumnStatus, status);
}

void ListViewClientList::Delete(int row) { ListView_DeleteItem(listView_, row); }

void ListViewClientList::SetText(int row, ClientColumn column, const std::string& text) {
  LVITEMA item = {};
  // The column value is used as the subitem index. The row goes in wParam of the set-text message.
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text.c_str());
  SendMessageA(listView_, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

int ListViewClientList::Selected() {
  // Starting from -1 searches from the first row. The result is -1 when no row is selected.
  return ListView_GetNextItem(listView_, -1, LVNI_SELECTED);
}
