// Dialog: the static procedures and the mapping of messages to typed handlers.
#include "common/win32/Dialog.h"

#include "common/win32/Boundary.h"

namespace win32 {

namespace {

// A modal dialog's result when WM_INITDIALOG threw; DialogBoxParamA gives the same value when the
// window cannot be made.
constexpr INT_PTR kOpeningFailed = -1;

// Messages whose result a dialog procedure returns itself instead of through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
  // For these the dialog procedure's return value is the result itself; every other handled
  // message has its result put in DWLP_MSGRESULT while the procedure returns TRUE.
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A modal dialog is left alone here: its window exists only inside DoModal, which clears window_
// when it returns.
Dialog::~Dialog() {
  // A modeless dialog still open must not call back into a destroyed object.
  if (window_ && !modal_) {
    HWND window = window_;
    // Cleared before DestroyWindow, so the destroy messages find no object in Route and get FALSE.
    SetWindowLongPtrA(window, DWLP_USER, 0);
    window_ = nullptr;
    DestroyWindow(window);
  }
}

INT_PTR Dialog::DoModal(HWND parent) {
  // Set before the window exists, because Route reads it as early as WM_INITDIALOG.
  modal_ = true;
  INT_PTR result = DialogBoxParamA(instance_, MAKEINTRESOURCEA(templateId_), parent,
                                   DialogProcedure, reinterpret_cast<LPARAM>(this));
  // WM_NCDESTROY has normally cleared it already; this also covers a window that was never made.
  window_ = nullptr;
  return result;
}

bool Dialog::Create(HWND parent) {
  modal_ = false;
  return CreateDialogParamA(instance_, MAKEINTRESOURCEA(templateId_), parent, DialogProcedure,
                            reinterpret_cast<LPARAM>(this)) != nullptr;
}

void Dialog::DestroyNow() {
  // Does nothing for a modal dialog, which ends through End.
  if (window_ && !modal_) DestroyWindow(window_);
}

void Dialog::End(INT_PTR result) {
  if (!window_) return;
  if (modal_) {
    // EndDialog only marks the dialog as ended; DialogBoxParamA returns after the current handler
    // returns.
    EndDialog(window_, result);
  } else {
    DestroyWindow(window_);
  }
}

std::string Dialog::ItemText(int id) const {
  HWND control = Item(id);
  if (!control) return {};
  // Another process's control answers only WM_GETTEXT, and so does ours: ask it the same way.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(control)) + 1, '\0');
  text.resize(static_cast<size_t>(
      SendMessageA(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]))));
  return text;
}

void Dialog::SetItemText(int id, const std::string& text) const {
  SetDlgItemTextA(window_, id, text.c_str());
}

PROPSHEETPAGEA Dialog::PageRecord() {
  PROPSHEETPAGEA page = {};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_DEFAULT;
  page.hInstance = instance_;
  page.pszTemplate = MAKEINTRESOURCEA(templateId_);
  page.pfnDlgProc = PageProcedure;
  // PageProcedure finds this object through the record's lParam at WM_INITDIALOG.
  page.lParam = reinterpret_cast<LPARAM>(this);
  return page;
}

// Every other id counts as not handled and goes to the dialog manager.
bool Dialog::OnCommand(int id, int, HWND) {
  switch (id) {
    case IDOK:
      OnOK();
      return true;
    case IDCANCEL:
      OnCancel();
      return true;
    default:
      return false;
  }
}

bool Dialog::OnNotify(const NMHDR&, LRESULT&) { return false; }

bool Dialog::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

INT_PTR CALLBACK Dialog::DialogProcedure(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) {
  // Only WM_INITDIALOG carries the object in lParam; every later message finds it in DWLP_USER.
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Dialog*>(lParam);
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    self->window_ = window;
  }
  return Route(reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER)), message, wParam,
               lParam);
}

INT_PTR CALLBACK Dialog::PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // For a page, WM_INITDIALOG's lParam is the PROPSHEETPAGEA record, whose own lParam PageRecord
    // set to the object.
    LPARAM object = reinterpret_cast<const PROPSHEETPAGEA*>(lParam)->lParam;
    SetWindowLongPtrA(window, DWLP_USER, object);
    auto* self = reinterpret_cast<Dialog*>(object);
    self->window_ = window;
    // Not modal, so a throwing OnInit never calls EndDialog on a page.
    self->modal_ = false;
  }
  return Route(reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER)), message, wParam,
               lParam);
}

INT_PTR Dialog::Route(Dialog* self, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages before WM_INITDIALOG (WM_SETFONT) find no object yet.
  if (!self) return FALSE;
  try {
    return self->Dispatch(message, wParam, lParam);
  } catch (...) {
    TellFailure([&](const char* text) { self->OnException(message, text); });
  }
  // Only a modal opening fails; a modeless dialog or page whose OnInit threw stays open, and its
  // WM_INITDIALOG answers FALSE.
  if (message == WM_INITDIALOG && self->modal_) EndDialog(self->window_, kOpeningFailed);
  return FALSE;
}

INT_PTR Dialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  // A message is handled with result 0 unless its handler says otherwise; WM_TIMER always counts
  // as handled.
  LRESULT result = 0;
  bool handled = true;
  switch (message) {
    case WM_INITDIALOG:
      // WM_INITDIALOG's TRUE or FALSE goes back directly, since it is one of the
      // ReturnsResultDirectly messages.
      result = OnInit() ? TRUE : FALSE;
      break;
    case WM_COMMAND:
      handled = OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      break;
    case WM_NOTIFY:
      handled = OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result);
      break;
    case WM_TIMER:
      OnTimer(wParam);
      break;
    case WM_NCDESTROY:
      // The last message: the object no longer has a window.
      SetWindowLongPtrA(window_, DWLP_USER, 0);
      window_ = nullptr;
      // Not handled, so the dialog manager's own WM_NCDESTROY handling still runs, and window_ is
      // not used below.
      handled = false;
      break;
    default:
      // OnDestroy is called first, and WM_DESTROY still goes on to OnMessage.
      if (message == WM_DESTROY) OnDestroy();
      handled = OnMessage(message, wParam, lParam, result);
      break;
  }
  // FALSE lets the dialog manager do its default handling of the message.
  if (!handled) return FALSE;
  if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
  // window_ is still the dialog here, since WM_NCDESTROY never reaches this line.
  SetWindowLongPtrA(window_, DWLP_MSGRESULT, result);
  return TRUE;
}

}  // namespace win32
