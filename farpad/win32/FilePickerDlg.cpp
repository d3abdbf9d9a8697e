// The file picker: its list from RemoteGetFileList, Change Dir, Clear Paylist and the pick.
#include "farpad/win32/FilePickerDlg.h"

#include <algorithm>

#include "farpad/core/FileListRows.h"
#include "rpc/protocol/RemoteControl.h"
#include "farpad/win32/resource.h"
#include "farpad/win32/ProgramTitle.h"

namespace farpad {

namespace {

// Icons are 16 pixels. The list starts with room for 8 and grows by 8.
constexpr int kImageSize = 16;
constexpr int kImagesAtFirst = 8;
constexpr int kImageGrowth = 8;

}  // namespace

CFilePickerDlg::CFilePickerDlg(CClientApp& app)
    : Dialog(app.Instance(), IDD_FILEPICKER), app_(app) {}

bool CFilePickerDlg::OnInit() {
  // When creation fails, images_ stays null and the list view gets no images.
  images_.reset(ImageList_Create(kImageSize, kImageSize, ILC_COLOR8 | ILC_MASK, kImagesAtFirst,
                                 kImageGrowth));
  if (images_) {
    win32::Icon icon(static_cast<HICON>(LoadImageA(Instance(), MAKEINTRESOURCEA(IDI_FARPAD),
                                                   IMAGE_ICON, kImageSize, kImageSize, 0)));
    // The image list keeps its own copy of the icon, which becomes image 0 used by every row.
    ImageList_AddIcon(images_.get(), icon.get());
  }
  SetItemText(IDC_ENTRY, entryText_);
  list_ = Item(IDC_FILE_LIST);
  ListView_SetImageList(list_, images_.get(), LVSIL_SMALL);
  RECT client;
  GetClientRect(list_, &client);
  LVCOLUMNA column = {};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  column.fmt = LVCFMT_LEFT;
  // The single column is as wide as the list's client area.
  column.cx = client.right - client.left;
  column.pszText = const_cast<char*>("Filename");
  SendMessageA(list_, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  ListView_SetImageList(list_, images_.get(), LVSIL_NORMAL);
  // Report view, and rows in the server's order.
  const LONG style = GetWindowLongA(list_, GWL_STYLE);
  // The view-type and sort bits are cleared before report view is set.
  SetWindowLongA(list_, GWL_STYLE,
                 (style & ~(LVS_TYPEMASK | LVS_SORTASCENDING | LVS_SORTDESCENDING)) | LVS_REPORT);
  fillFileList();
  return true;
}

void CFilePickerDlg::fillFileList() {
  app_.Settings().fileListText.clear();
  // Without a worker (not yet bound), nothing is asked for and the list stays empty. Otherwise the
  // rows arrive later through OnRemoteResult.
  if (RemoteWorker* remote = app_.Remote()) listSerial_ = remote->FileList();
}

bool CFilePickerDlg::OnRemoteResult(const RemoteResult& result) {
  // No request of this picker has serial 0: listSerial_ 0 means none is waiting, and a zero clear
  // serial is never stored.
  if (result.serial == 0) return false;
  if (result.serial == listSerial_) {
    // The serial is reset first, so a second result with the same serial is not claimed.
    listSerial_ = 0;
    ShowList(result);
    return true;
  }
  // Clear requests are matched by serial and removed one at a time as they answer.
  auto clear = std::find(clearSerials_.begin(), clearSerials_.end(), result.serial);
  if (clear == clearSerials_.end()) return false;
  clearSerials_.erase(clear);
  if (result.failed) Report("Exception error clearing the playlist.");
  return true;
}

void CFilePickerDlg::ShowList(const RemoteResult& result) {
  std::string& text = app_.Settings().fileListText;
  text.clear();
  // On failure the shared text stays empty and the list is emptied. An incomplete listing is
  // reported but its partial text is still shown.
  if (result.failed) {
    Report("Exception error getting file list.");
  } else {
    if (result.listStatus != remote::kFileListComplete) Report("Error getting file list");
    text = result.listText;
  }
  ListView_DeleteAllItems(list_);
  int row = 0;
  for (const std::string& name : fileListRows(text)) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    // Rows are appended in the order fileListRows gives them, since the sort styles were removed.
    item.iItem = row++;
    item.iImage = 0;
    item.pszText = const_cast<char*>(name.c_str());
    SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
}

bool CFilePickerDlg::OnCommand(int id, int code, HWND control) {
  switch (id) {
    case IDC_CHANGE_DIR:
      ChangeDirectory();
      return true;
    case IDC_CLEAR_PLAYLIST:
      ClearPlaylist();
      return true;
    default:
      return Dialog::OnCommand(id, code, control);
  }
}

bool CFilePickerDlg::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.idFrom != IDC_FILE_LIST) return false;
  switch (header.code) {
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      // iItem -1 stands for every item. Only a state change on a real row copies that row's name
      // into the entry box.
      if (change.iItem >= 0 && (change.uChanged & LVIF_STATE)) ShowRowText(change.iItem);
      result = 0;
      return true;
    }
    case NM_DBLCLK:
      // A double-click acts as OK with whatever the entry box holds.
      OnOK();
      result = 0;
      return true;
    default:
      return false;
  }
}

void CFilePickerDlg::ShowRowText(int row) {
  // Longer names are cut to fit this buffer by the list view.
  char text[MAX_PATH + 1] = {};
  LVITEMA item = {};
  item.iSubItem = 0;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(list_, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  SetItemText(IDC_ENTRY, text);
}

void CFilePickerDlg::ChangeDirectory() {
  entryText_ = ItemText(IDC_ENTRY);
  if (entryText_.empty()) return;
  // The backslash goes to the server only.
  std::string folder = entryText_;
  if (folder.back() != '\\') folder += '\\';
  RemoteWorker* remote = app_.Remote();
  if (!remote) return;
  // The worker lists the folder again until the list is no longer the one shown; a failed
  // change is reported by that listing.
  const unsigned serial = remote->ChangeDirectory(folder, app_.Settings().fileListText);
  // Serial 0 means no request went out. The box keeps its text so the user can try again.
  if (serial == 0) return;
  // This replaces any listing still waiting, so an earlier listing's result no longer matches and
  // is not claimed.
  listSerial_ = serial;
  // The server never says which folder it is in, so the box cannot show where the change led;
  // emptied, a second press does nothing instead of sending the same relative text again
  // (".." would go up twice, "Music" into Music\Music).
  entryText_.clear();
  SetItemText(IDC_ENTRY, entryText_);
}

void CFilePickerDlg::ClearPlaylist() {
  RemoteWorker* remote = app_.Remote();
  if (!remote) return;
  // A zero serial is not kept.
  if (const unsigned serial = remote->ClearPlaylist()) clearSerials_.push_back(serial);
}

void CFilePickerDlg::OnOK() {
  entryText_ = ItemText(IDC_ENTRY);
  // The chosen entry goes back through the shared settings before the dialog ends with IDOK.
  app_.Settings().pickedFile = entryText_;
  End(IDOK);
}

void CFilePickerDlg::Report(const char* text) const {
  MessageBoxA(Handle(), text, kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace farpad
