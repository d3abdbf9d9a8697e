// ImageButton: picture pairs by caption, drawn by the parent's WM_DRAWITEM.
#include "farpad/win32/ImageButton.h"

#include <commctrl.h>

#include <cctype>

namespace farpad {

namespace {

constexpr UINT_PTR kKeyForwarding = 1;

// The buttons are the only controls of the mini-player that take the focus, so a key pressed
// there would never reach the window's own handlers (Home acting as Play). The button keeps
// Space, which presses it; the dialog manager has taken Tab, the arrows, Enter and Escape
// before the button sees them.
LRESULT CALLBACK ForwardKeys(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                             UINT_PTR id, DWORD_PTR) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam != VK_SPACE) return SendMessageA(GetParent(control), message, wParam, lParam);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(control, ForwardKeys, id);
      break;
  }
  return DefSubclassProc(control, message, wParam, lParam);
}

std::string Caption(HWND control) {
  char text[64] = {};
  GetWindowTextA(control, text, sizeof text);
  std::string caption = text;
  for (char& c : caption) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return caption;
}

}  // namespace

bool ImageButton::Attach(HWND dialog, int controlId, HINSTANCE instance) {
  controlId_ = controlId;
  HWND control = GetDlgItem(dialog, controlId);
  if (!control) return false;
  SetWindowSubclass(control, ForwardKeys, kKeyForwarding, 0);
  const std::string name = Caption(control);
  released_.reset(LoadBitmapA(instance, (name + "U").c_str()));
  pressed_.reset(LoadBitmapA(instance, (name + "D").c_str()));
  if (!released_ || !pressed_) return false;
  BITMAP picture = {};
  GetObjectA(released_.get(), sizeof picture, &picture);
  SetWindowPos(control, nullptr, 0, 0, picture.bmWidth, picture.bmHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

void ImageButton::Draw(const DRAWITEMSTRUCT& item) const {
  // One picture per state: held down or not; focus and disabling draw nothing of their own.
  HBITMAP picture = (item.itemState & ODS_SELECTED) ? pressed_.get() : released_.get();
  win32::MemoryDc source(CreateCompatibleDC(item.hDC));
  if (!source) return;
  win32::Selection selected(source.get(), picture);
  BITMAP size = {};
  GetObjectA(picture, sizeof size, &size);
  BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, size.bmWidth, size.bmHeight, source.get(),
         0, 0, SRCCOPY);
}

}  // namespace farpad
