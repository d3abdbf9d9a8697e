// PropertySheetDialog and PropertyPage: the sheet's callback and notifications reach objects.
#include "common/win32/PropertySheet.h"

#include <commctrl.h>

namespace win32 {

namespace {

// The sheet's callback carries no pointer of its own: the sheet being opened on this thread.
thread_local PropertySheetDialog* opening = nullptr;

}  // namespace

void PropertyPage::SetModified() const {
  if (Handle()) PropSheet_Changed(Sheet(), Handle());
}

bool PropertyPage::OnCommand(int id, int, HWND) {
  // A page has no OK or Cancel of its own; Dialog's default would end the page's window.
  return id == IDOK || id == IDCANCEL;
}

bool PropertyPage::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.hwndFrom != Sheet()) return false;
  switch (header.code) {
    case PSN_SETACTIVE:
      OnSetActive();
      result = 0;
      return true;
    case PSN_KILLACTIVE:
      result = OnKillActive() ? FALSE : TRUE;
      return true;
    case PSN_APPLY:
      result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
      return true;
    case PSN_RESET:
      OnReset();
      return true;
    default:
      return false;
  }
}

INT_PTR PropertySheetDialog::DoModal(HWND parent) {
  const INT_PTR result = Open(parent, 0);
  window_ = nullptr;
  return result;
}

HWND PropertySheetDialog::Create(HWND parent) {
  const INT_PTR result = Open(parent, PSH_MODELESS);
  window_ = result == 0 || result == -1 ? nullptr : reinterpret_cast<HWND>(result);
  return window_;
}

INT_PTR PropertySheetDialog::Open(HWND parent, DWORD flags) {
  std::vector<PROPSHEETPAGEA> records;
  for (PropertyPage* page : pages_) records.push_back(page->PageRecord());
  PROPSHEETHEADERA header = {};
  header.dwSize = sizeof header;
  // No "?" in the caption: the pages have no context help.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_NOCONTEXTHELP | flags_ | flags;
  header.hwndParent = parent;
  header.hInstance = instance_;
  header.pszCaption = caption_.c_str();
  header.nPages = static_cast<UINT>(records.size());
  header.nStartPage = 0;
  header.ppsp = records.data();
  header.pfnCallback = Callback;

  PropertySheetDialog* outer = opening;
  opening = this;
  const INT_PTR result = PropertySheetA(&header);
  opening = outer;
  return result;
}

int CALLBACK PropertySheetDialog::Callback(HWND window, UINT message, LPARAM) {
  if (message == PSCB_INITIALIZED && opening) {
    PropertySheetDialog* self = opening;
    self->window_ = window;
    // The boundary's policy (Boundary.h): the sheet then opens as the platform made it.
    try {
      self->OnInit();
    } catch (...) {
    }
  }
  return 0;
}

}  // namespace win32
