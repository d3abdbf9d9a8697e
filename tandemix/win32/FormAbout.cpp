// TAbout: the about box.
#include "tandemix/win32/FormAbout.h"

#include <string>

#include "tandemix/win32/resource.h"
#include "tandemix/core/AboutLayout.h"
#include "tandemix/core/General.h"

namespace {

// Credit line shown in IDC_ABOUT_CREDITS; OnInit also measures it to size that label.
constexpr char kCredits[] = "Written by quenby for Winamp 1.55 to 1.x.";
constexpr char kVersion[] = "Version v2.00";

// The two labels that act as links: OnInit gives them the underlined font, OnSetCursor shows the
// hand over them and OnCommand opens their text through the shell.
bool IsLink(int id) { return id == IDC_ABOUT_EMAIL || id == IDC_ABOUT_ADDRESS; }

// Returns the pixel size the text takes in the given font, using the control's own device context
// with that font selected, so the layout fits what the label will actually draw.
TextSize MeasureText(HWND control, HFONT font, const std::string& text) {
  const win32::WindowDc dc(control);
  const win32::Selection selected(dc.get(), font);
  SIZE size = {};
  GetTextExtentPoint32A(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  return {size.cx, size.cy};
}

// Moves and sizes a control to a computed rectangle without activating it; after is the z-order
// neighbour, and the caller adds SWP_NOZORDER to keep the current order.
void Place(HWND control, const TRect& r, HWND after, UINT flags = 0) {
  SetWindowPos(control, after, r.left, r.top, r.width, r.height, SWP_NOACTIVATE | flags);
}

}  // namespace

TAbout::TAbout(HINSTANCE instance, ShellStarter& shell)
    : Dialog(instance, IDD_ABOUT), shell_(shell) {}

// The labels still use the brush and the link font while the box exists.
TAbout::~TAbout() { DestroyNow(); }

bool TAbout::Create(HWND owner) {
  owner_ = owner;
  return Dialog::Create(owner);
}

// The box is created once and reused, so this runs its own modal loop instead of a dialog-box
// call.
int TAbout::ShowModal() {
  // What a modal dialog does, with a box that lives from program start to end.
  const HWND dialog = Handle();
  // Disabling the owner is what makes the box modal; it is enabled again below before the box is
  // hidden, so activation can return to the owner.
  EnableWindow(owner_, FALSE);
  ShowWindow(dialog, SW_SHOW);
  SetFocus(GetDlgItem(dialog, IDOK));
  modal_ = true;
  result_ = 0;
  MSG msg;
  // IsDialogMessageA gives Tab, Enter and Escape their dialog meaning. The loop ends when Finish
  // clears modal_, or when GetMessageA returns 0 for WM_QUIT or -1 on failure.
  while (modal_ && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageA(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  // A WM_QUIT taken here would otherwise be lost, so it is posted again with its exit code for the
  // outer message loop to see.
  if (modal_ && msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
  EnableWindow(owner_, TRUE);
  ShowWindow(dialog, SW_HIDE);
  SetActiveWindow(owner_);
  modal_ = false;
  return result_;
}

bool TAbout::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_CTLCOLORSTATIC: {
      // No brush: the picture paints itself.
      const HBRUSH brush =
          OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
      // WM_SETCURSOR below sets result before knowing whether it handles the message; the returned
      // bool decides whether result is used.
      result = reinterpret_cast<LRESULT>(brush);
      return brush != nullptr;
    }
    case WM_SETCURSOR:
      result = TRUE;
      return OnSetCursor(reinterpret_cast<HWND>(wParam));
    case WM_CLOSE:
      Finish(IDCANCEL);
      return true;
    default:
      return false;
  }
}

bool TAbout::OnInit() {
  const HWND dialog = Handle();
  SetWindowTextA(dialog, (std::string("About ") + kVersionTitle).c_str());
  workspace_.reset(CreateSolidBrush(GetSysColor(COLOR_APPWORKSPACE)));

  // Inner size in pixels, centred on the screen.
  RECT outer = {0, 0, kAboutWidth, kAboutHeight};
  // Grows the inner size by the frame and caption of the dialog's current styles, so the client
  // area ends up kAboutWidth by kAboutHeight.
  AdjustWindowRectEx(&outer, GetWindowLongA(dialog, GWL_STYLE), FALSE,
                     GetWindowLongA(dialog, GWL_EXSTYLE));
  const int w = outer.right - outer.left, h = outer.bottom - outer.top;
  SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);

  const HWND picture = Item(IDC_ABOUT_PICTURE);
  // The picture fills the whole client area. WS_CLIPSIBLINGS and the bottom z-order keep it from
  // painting over the labels, which Place puts at HWND_TOP.
  SetWindowLongA(picture, GWL_STYLE, GetWindowLongA(picture, GWL_STYLE) | WS_CLIPSIBLINGS);
  SetWindowPos(picture, HWND_BOTTOM, 0, 0, kAboutWidth, kAboutHeight, SWP_NOACTIVATE);

  const HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  // The link font is the dialog's font copied with underlining; linkFont_ keeps it alive while the
  // labels use it.
  LOGFONTA link = {};
  GetObjectA(font, sizeof link, &link);
  link.lfUnderline = TRUE;
  linkFont_.reset(CreateFontIndirectA(&link));

  const std::string mail = std::string("mailto:") + kMakerMail;
  const struct {
    int id;
    std::string text;
    TextSize AboutTexts::*size;
    TRect TAboutLayout::*place;
  } labels[] = {
      {IDC_ABOUT_CREDITS, kCredits, &AboutTexts::credits, &TAboutLayout::credits},
      {IDC_ABOUT_VERSION, kVersion, &AboutTexts::version, &TAboutLayout::version},
      {IDC_ABOUT_ADDRESS, kMakerWeb, &AboutTexts::address, &TAboutLayout::address},
      {IDC_ABOUT_EMAIL, mail, &AboutTexts::email, &TAboutLayout::email},
  };
  // Each label row names, through member pointers, where its measured size goes in AboutTexts and
  // where its rectangle comes from in TAboutLayout. Adding a label means one more row and matching
  // members in both structs.
  AboutTexts texts;
  for (const auto& label : labels) {
    const HWND control = Item(label.id);
    SetWindowTextA(control, label.text.c_str());
    if (IsLink(label.id)) {
      SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont_.get()), FALSE);
    }
    // Measured in the font the label will draw with: link font for the two links, dialog font
    // otherwise.
    texts.*label.size = MeasureText(control, IsLink(label.id) ? linkFont_.get() : font, label.text);
  }
  // The whole layout comes from the measured sizes; OK keeps its z-order, while the labels go to
  // the top, above the picture.
  const TAboutLayout layout = ComputeAboutLayout(texts);
  Place(Item(IDOK), layout.ok, nullptr, SWP_NOZORDER);
  for (const auto& label : labels) Place(Item(label.id), layout.*label.place, HWND_TOP);
  // The focus stays where ShowModal puts it.
  return false;
}

HBRUSH TAbout::OnCtlColorStatic(HDC dc, HWND control) {
  // The picture gets no brush, so OnMessage returns false and the default handling applies. The
  // other labels draw white text on the workspace colour, and the brush's background matches
  // SetBkColor.
  if (GetDlgCtrlID(control) == IDC_ABOUT_PICTURE) return nullptr;
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, GetSysColor(COLOR_APPWORKSPACE));
  return workspace_.get();
}

bool TAbout::OnSetCursor(HWND control) {
  // Returning false for any other control lets the default cursor handling run.
  if (!IsLink(GetDlgCtrlID(control))) return false;
  SetCursor(LoadCursor(nullptr, IDC_HAND));
  return true;
}

bool TAbout::OnCommand(int id, int code, HWND) {
  if (id == IDOK) {
    Finish(IDOK);
  } else if (id == IDCANCEL) {
    Finish(IDCANCEL);
  } else if (IsLink(id) && code == STN_CLICKED) {
    char text[512] = {};
    // The link label's own text is what gets opened, so a mailto: prefix in its text makes the
    // shell start mail. Text longer than 511 characters is cut.
    GetDlgItemTextA(Handle(), id, text, sizeof text);
    // Every command is reported as handled, including ones not listed here.
    shell_.Open(text, kShowNormal);
  }
  return true;
}

// Only records the result and ends the loop; ShowModal does the re-enabling and hiding once the
// loop sees modal_ false.
void TAbout::Finish(int result) {
  result_ = result;
  modal_ = false;
}
