// CHLink: painting by state, hover, the click, the context menu and the link's actions.
#include "farpad/win32/HLink.h"

#include <commctrl.h>
#include <windowsx.h>

#include "farpad/core/ShortcutName.h"
#include "farpad/win32/resource.h"
#include "farpad/win32/HLinkSheet.h"
#include "farpad/win32/ShellActions.h"
#include "common/win32/WindowText.h"

namespace farpad {

namespace {

constexpr UINT_PTR kSubclassId = 1;
constexpr int kFavoritesFolder = 6;  // CSIDL_FAVORITES
constexpr int kDesktopFolder = 0;    // CSIDL_DESKTOP
constexpr int kKeyboardMenuOffset = 5;

// The wait cursor for the length of a scope.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  ~WaitCursor() { SetCursor(previous_); }

 private:
  HCURSOR previous_;
};

}  // namespace

bool CHLink::Attach(HWND control, HINSTANCE instance) {
  if (!control || control_) return false;
  if (!SetWindowSubclass(control, SubclassProcedure, kSubclassId,
                         reinterpret_cast<DWORD_PTR>(this))) {
    return false;
  }
  control_ = control;
  instance_ = instance;
  linkText_ = win32::WindowText(control);
  linkCursor_ = LoadCursorA(instance, MAKEINTRESOURCEA(IDC_HAND_CURSOR));
  arrowCursor_ = LoadCursorA(nullptr, IDC_ARROW);
  return true;
}

void CHLink::Detach() {
  if (!control_) return;
  RemoveWindowSubclass(control_, SubclassProcedure, kSubclassId);
  control_ = nullptr;
}

HBRUSH CHLink::OnCtlColor(HDC dc) {
  // A text static without the notify style lets every click through to its parent.
  const LONG style = GetWindowLongA(control_, GWL_STYLE);
  if (!(style & SS_NOTIFY)) SetWindowLongA(control_, GWL_STYLE, style | SS_NOTIFY);
  const LONG type = style & SS_TYPEMASK;
  if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT) return nullptr;

  if (!underlined_) {
    auto font = reinterpret_cast<HFONT>(SendMessageA(control_, WM_GETFONT, 0, 0));
    LOGFONTA description = {};
    if (GetObjectA(font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT),
                   sizeof description, &description) == 0) {
      return nullptr;
    }
    description.lfUnderline = TRUE;
    underlined_.reset(CreateFontIndirectA(&description));
    // Windows selects the static's font before asking for colours, Wine after: the control's
    // own font becomes the underlined one, and it is selected here as well.
    if (underlined_) {
      SendMessageA(control_, WM_SETFONT, reinterpret_cast<WPARAM>(underlined_.get()), FALSE);
    }
  }
  if (underlined_) SelectObject(dc, underlined_.get());
  const LinkColour colour = state_.colour();
  SetTextColor(dc, RGB(colour.red, colour.green, colour.blue));
  SetBkMode(dc, TRANSPARENT);
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

LRESULT CALLBACK CHLink::SubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR self) {
  auto* link = reinterpret_cast<CHLink*>(self);
  if (message == WM_NCDESTROY) {
    link->Detach();
    return DefSubclassProc(window, message, wParam, lParam);
  }
  LRESULT result = 0;
  try {
    if (link->OnMessage(message, wParam, lParam, result)) return result;
  } catch (...) {
    // Nothing may unwind into the window system; the message then gets the default handling.
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

bool CHLink::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_SETCURSOR:
      SetCursor(menuOpen_ ? arrowCursor_ : linkCursor_);
      result = TRUE;
      return true;
    case WM_MOUSEMOVE:
      OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return false;
    case WM_CAPTURECHANGED:
      OnCaptureChanged(reinterpret_cast<HWND>(lParam));
      return false;
    case WM_LBUTTONDOWN:
      PostMessageA(control_, WM_COMMAND, IDM_HLINK_OPEN, 0);
      return false;
    case WM_CONTEXTMENU:
      OnContextMenu(lParam);
      return true;
    case WM_COMMAND:
      if (lParam != 0) return false;  // from a control, not from our menu
      OnCommand(LOWORD(wParam));
      return true;
    default:
      return false;
  }
}

void CHLink::OnMouseMove(POINT point) {
  RECT client;
  GetClientRect(control_, &client);
  switch (state_.mouseMoved(PtInRect(&client, point) != FALSE)) {
    case MouseCapture::Take:
      SetCapture(control_);
      Redraw();
      break;
    case MouseCapture::Release:
      Redraw();
      ReleaseCapture();
      break;
    case MouseCapture::Keep:
      break;
  }
}

void CHLink::OnCaptureChanged(HWND gaining) {
  // Another window took the mouse (a menu, another program): no move will tell us it left.
  if (gaining != control_ && state_.leaveHover() == MouseCapture::Release) Redraw();
}

void CHLink::OnContextMenu(LPARAM screenPoint) {
  if (state_.leaveHover() == MouseCapture::Release) Redraw();
  ReleaseCapture();

  POINT at = {GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
  if (screenPoint == -1) {  // from the keyboard: no point
    RECT r;
    GetWindowRect(control_, &r);
    at = {r.left + kKeyboardMenuOffset, r.top + kKeyboardMenuOffset};
  }
  win32::Menu menu(LoadMenuA(instance_, MAKEINTRESOURCEA(IDM_HLINK)));
  if (!menu) return;
  menuOpen_ = true;
  TrackPopupMenu(GetSubMenu(menu.get(), 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0,
                 control_, nullptr);
  menuOpen_ = false;
}

void CHLink::OnCommand(int id) {
  switch (id) {
    case IDM_HLINK_OPEN:
      Open();
      break;
    case IDM_HLINK_COPY:
      CopyShortcut();
      break;
    case IDM_HLINK_FAVORITES:
      AddShortcut(kFavoritesFolder);
      break;
    case IDM_HLINK_DESKTOP:
      AddShortcut(kDesktopFolder);
      break;
    case IDM_HLINK_PROPERTIES:
      ShowProperties();
      break;
  }
}

void CHLink::Open() {
  bool opened;
  {
    WaitCursor wait;
    opened = OpenWithShortcutComponent(linkUrl_, Owner()) || OpenWithShell(linkUrl_, Owner());
  }
  if (!opened) return;
  state_.opened();
  Redraw();
}

void CHLink::CopyShortcut() { CopyTextToClipboard(control_, linkUrl_); }

void CHLink::AddShortcut(int folder) {
  WaitCursor wait;
  const std::optional<std::string> path = SpecialFolderPath(Owner(), folder);
  if (!path) return;
  if (const std::optional<std::string> fileName = shortcutFileName(*path, linkText_)) {
    SaveInternetShortcut(linkUrl_, *fileName);
  }
}

void CHLink::ShowProperties() {
  CHLinkSheet sheet(instance_, *this);
  sheet.DoModal(Owner());
}

void CHLink::Redraw() {
  // The parent paints behind the text: a transparent text drawn again would smear otherwise.
  RECT r;
  GetWindowRect(control_, &r);
  MapWindowPoints(nullptr, Owner(), reinterpret_cast<POINT*>(&r), 2);
  RedrawWindow(Owner(), &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace farpad
