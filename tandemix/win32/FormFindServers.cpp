// TFindServers: the list of servers found.
#include "tandemix/win32/FormFindServers.h"

#include <commctrl.h>

#include <string>

#include "tandemix/core/Ipv4Subnets.h"
#include "tandemix/win32/resource.h"

namespace {

// Fixed pixel widths of the address, port and members columns; the name column gets the space left
// over.
constexpr int kAddressWidth = 100;
constexpr int kPortWidth = 52;
constexpr int kMembersWidth = 72;
constexpr int kShortestNameWidth = 80;

// Adds one list-view column at position index, also showing sub-item index, with the given pixel
// width and alignment.
void InsertColumn(HWND list, int index, const char* caption, int width, int format) {
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
  column.fmt = format;
  column.pszText = const_cast<char*>(caption);
  column.cx = width;
  column.iSubItem = index;
  SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
}

// Sets the text of one sub-item. The list view copies the text, so a temporary string is enough.
void SetCell(HWND list, int row, int column, const std::string& text) {
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text.c_str());
  SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

}  // namespace

TFindServers::TFindServers(HINSTANCE instance, std::vector<FoundServer> servers)
    : Dialog(instance, IDD_FINDSERVERS), servers_(std::move(servers)) {}

// The list exists once the dialog's controls exist, so columns and rows are added here. The
// empty-note label and the state of OK depend only on whether the search found anything.
bool TFindServers::OnInit() {
  CentreOnOwner();
  const HWND list = Item(IDC_FINDSERVERS_LIST);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  AddColumns(list);
  AddRows(list);
  const bool empty = servers_.empty();
  SetItemText(IDC_FINDSERVERS_EMPTY, kNoServersFound);
  ShowWindow(Item(IDC_FINDSERVERS_EMPTY), empty ? SW_SHOW : SW_HIDE);
  EnableWindow(Item(IDOK), !empty);
  // With nothing found, Cancel gets the focus and becomes the default button, so Enter closes the
  // box; false keeps that focus.
  if (empty) {
    SetFocus(Item(IDCANCEL));
    SendMessageA(Handle(), DM_SETDEFID, IDCANCEL, 0);
    return false;
  }
  // The first row is chosen already, so that Enter takes it.
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
  SetFocus(list);
  return false;
}

void TFindServers::AddColumns(HWND list) {
  RECT client;
  GetClientRect(list, &client);
  // Name column width is whatever the list's client width leaves after the vertical scroll bar and
  // the three fixed columns. For example, 500 − 17 − 100 − 52 − 72 gives 259; anything at or below
  // 80 becomes 80.
  const int rest = client.right - GetSystemMetrics(SM_CXVSCROLL) - kAddressWidth - kPortWidth -
                   kMembersWidth;
  InsertColumn(list, 0, "Computer Name", rest > kShortestNameWidth ? rest : kShortestNameWidth,
               LVCFMT_LEFT);
  InsertColumn(list, 1, "Address", kAddressWidth, LVCFMT_LEFT);
  InsertColumn(list, 2, "Port", kPortWidth, LVCFMT_RIGHT);
  InsertColumn(list, 3, "Members", kMembersWidth, LVCFMT_RIGHT);
}

void TFindServers::AddRows(HWND list) {
  // Rows follow servers_ order, so a row index is also an index into servers_; OnOK and the
  // double-click depend on that.
  for (size_t i = 0; i < servers_.size(); ++i) {
    const FoundServer& server = servers_[i];
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = const_cast<char*>(server.name.c_str());
    // The index returned by the list is used for the sub-items, not i.
    const int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    SetCell(list, row, 1, DottedQuad(server.address));
    SetCell(list, row, 2, std::to_string(server.port));
    SetCell(list, row, 3, std::to_string(server.members));
  }
}

// Index of the first selected row, or -1 when none is selected.
int TFindServers::SelectedRow() const {
  return static_cast<int>(
      SendMessageA(Item(IDC_FINDSERVERS_LIST), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void TFindServers::OnOK() {
  const int row = SelectedRow();
  // Without a valid selection OK does nothing and the box stays open; otherwise the row becomes
  // chosen_ for Chosen.
  if (row < 0 || static_cast<size_t>(row) >= servers_.size()) return;
  chosen_ = static_cast<size_t>(row);
  End(IDOK);
}

bool TFindServers::OnNotify(const NMHDR& header, LRESULT&) {
  if (header.idFrom != IDC_FINDSERVERS_LIST) return false;
  if (header.code == LVN_ITEMCHANGED) {
    // Keeps OK enabled exactly while a row is selected, whether the selection changed by mouse or
    // keyboard.
    EnableWindow(Item(IDOK), SelectedRow() >= 0);
  } else if (header.code == NM_DBLCLK) {
    // A double-click on empty space gives iItem -1 and is ignored. One on a row ends the box with
    // kConnect instead of IDOK.
    const int row = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
    if (row >= 0 && static_cast<size_t>(row) < servers_.size()) {
      chosen_ = static_cast<size_t>(row);
      End(kConnect);
    }
  }
  return false;
}

bool TFindServers::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // The empty text sits on the list, in the list's colours.
  if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) == Item(IDC_FINDSERVERS_EMPTY)) {
    const HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    // The system colour brush is shared and must not be deleted, so nothing owns it here.
    result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    return true;
  }
  return false;
}

// Centres the box on its owner's window, or on the work area when there is no owner, the owner is
// hidden (for example in the tray) or its rectangle cannot be read.
void TFindServers::CentreOnOwner() {
  const HWND owner = GetWindow(Handle(), GW_OWNER);
  RECT box, over;
  GetWindowRect(Handle(), &box);
  if (!owner || !IsWindowVisible(owner) || !GetWindowRect(owner, &over)) {
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &over, 0);
  }
  // Only the position changes; the size is the one the box already has.
  const int width = box.right - box.left, height = box.bottom - box.top;
  SetWindowPos(Handle(), nullptr, (over.left + over.right - width) / 2,
               (over.top + over.bottom - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
