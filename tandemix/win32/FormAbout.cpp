// TAbout: the about box.
#include "tandemix/win32/FormAbout.h"

#include <string>

#include "tandemix/win32/resource.h"
#include "tandemix/core/General.h"

namespace {

constexpr int kInnerWidth = 412;
constexpr int kInnerHeight = 240;
constexpr int kMargin = 8;
constexpr char kCredits[] = "Written by quenby for Winamp 1.55 to 1.x.";

bool IsLink(int id) { return id == IDC_ABOUT_EMAIL || id == IDC_ABOUT_ADDRESS; }

SIZE TextSize(HWND control, HFONT font, const std::string& text) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size = {};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size;
}

}  // namespace

TAbout::~TAbout() {
  if (dialog_) DestroyWindow(dialog_);
  if (workspace_) DeleteObject(workspace_);
  if (linkFont_) DeleteObject(linkFont_);
}

bool TAbout::Create(HINSTANCE instance, HWND owner) {
  owner_ = owner;
  dialog_ = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_ABOUT), owner, DialogProc,
                               reinterpret_cast<LPARAM>(this));
  return dialog_ != nullptr;
}

int TAbout::ShowModal() {
  // What a modal dialog does, with a box that lives from program start to end.
  EnableWindow(owner_, FALSE);
  ShowWindow(dialog_, SW_SHOW);
  SetFocus(GetDlgItem(dialog_, IDOK));
  modal_ = true;
  result_ = 0;
  MSG msg;
  while (modal_ && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageA(dialog_, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  if (modal_ && msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
  EnableWindow(owner_, TRUE);
  ShowWindow(dialog_, SW_HIDE);
  SetActiveWindow(owner_);
  modal_ = false;
  return result_;
}

INT_PTR CALLBACK TAbout::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    reinterpret_cast<TAbout*>(lParam)->dialog_ = dialog;
  }
  auto* self = reinterpret_cast<TAbout*>(GetWindowLongPtrA(dialog, DWLP_USER));
  return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR TAbout::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return FALSE;
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<INT_PTR>(
          OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_SETCURSOR:
      if (OnSetCursor(reinterpret_cast<HWND>(wParam))) {
        SetWindowLongPtrA(dialog_, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      End(IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

void TAbout::OnInitDialog() {
  SetWindowTextA(dialog_, (std::string("About ") + kVersionTitle).c_str());
  workspace_ = CreateSolidBrush(GetSysColor(COLOR_APPWORKSPACE));

  // Inner size in pixels, centred on the screen.
  RECT outer = {0, 0, kInnerWidth, kInnerHeight};
  AdjustWindowRectEx(&outer, GetWindowLongA(dialog_, GWL_STYLE), FALSE,
                     GetWindowLongA(dialog_, GWL_EXSTYLE));
  const int w = outer.right - outer.left, h = outer.bottom - outer.top;
  SetWindowPos(dialog_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);

  HWND picture = GetDlgItem(dialog_, IDC_ABOUT_PICTURE);
  SetWindowLongA(picture, GWL_STYLE, GetWindowLongA(picture, GWL_STYLE) | WS_CLIPSIBLINGS);
  SetWindowPos(picture, HWND_BOTTOM, 0, 0, kInnerWidth, kInnerHeight, SWP_NOACTIVATE);

  HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog_, WM_GETFONT, 0, 0));
  LOGFONTA link = {};
  GetObjectA(font, sizeof link, &link);
  link.lfUnderline = TRUE;
  linkFont_ = CreateFontIndirectA(&link);

  const std::string mail = std::string("mailto:") + kMakerMail;
  const struct {
    int id;
    std::string text;
    bool right;
    int row;  // counted up from the bottom edge
  } labels[] = {
      {IDC_ABOUT_CREDITS, kCredits, false, 0},
      {IDC_ABOUT_VERSION, "Version v2.00", false, 1},
      {IDC_ABOUT_ADDRESS, kMakerWeb, true, 2},
      {IDC_ABOUT_EMAIL, mail, true, 3},
  };
  HWND ok = GetDlgItem(dialog_, IDOK);
  SetWindowPos(ok, nullptr, kInnerWidth - 75 - kMargin, kInnerHeight - 25 - kMargin, 75, 25,
               SWP_NOZORDER | SWP_NOACTIVATE);
  for (const auto& label : labels) {
    HWND control = GetDlgItem(dialog_, label.id);
    SetWindowTextA(control, label.text.c_str());
    HFONT used = IsLink(label.id) ? linkFont_ : font;
    if (IsLink(label.id)) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont_), FALSE);
    const SIZE size = TextSize(control, used, label.text);
    // Links stand above the OK button, right-aligned; the version and credits at the lower left.
    const int bottom = label.right ? kInnerHeight - 25 - 2 * kMargin - (label.row - 2) * (size.cy + 3)
                                   : kInnerHeight - kMargin - label.row * (size.cy + 3);
    const int left = label.right ? kInnerWidth - kMargin - size.cx : kMargin;
    SetWindowPos(control, HWND_TOP, left, bottom - size.cy, size.cx, size.cy, SWP_NOACTIVATE);
  }
}

HBRUSH TAbout::OnCtlColorStatic(HDC dc, HWND control) {
  if (GetDlgCtrlID(control) == IDC_ABOUT_PICTURE) return nullptr;
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, GetSysColor(COLOR_APPWORKSPACE));
  return workspace_;
}

bool TAbout::OnSetCursor(HWND control) {
  if (!IsLink(GetDlgCtrlID(control))) return false;
  SetCursor(LoadCursor(nullptr, IDC_HAND));
  return true;
}

void TAbout::OnCommand(int id, int code) {
  if (id == IDOK) {
    End(IDOK);
  } else if (id == IDCANCEL) {
    End(IDCANCEL);
  } else if (IsLink(id) && code == STN_CLICKED) {
    char text[512] = {};
    GetDlgItemTextA(dialog_, id, text, sizeof text);
    shell_.Open(text, kShowNormal);
  }
}

void TAbout::End(int result) {
  result_ = result;
  modal_ = false;
}
