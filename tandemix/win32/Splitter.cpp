// The splitter window.
#include "tandemix/win32/Splitter.h"

#include <windowsx.h>

namespace {

// Registers a child window class with a north-south resize cursor, creates the bar, and turns
// mouse input into drag offsets. A press captures the mouse and records the grabbed y; each move
// while dragging reports y minus that point, skipping zero.
constexpr char kClassName[] = "TandemixDivider";

}  // namespace

HWND Splitter::Create(HWND parent, HINSTANCE instance, int id) {
  WNDCLASSA divider = {};
  divider.lpfnWndProc = Procedure;
  divider.hInstance = instance;
  divider.hCursor = LoadCursor(nullptr, IDC_SIZENS);
  divider.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  divider.lpszClassName = kClassName;
  RegisterClassA(&divider);
  return CreateObjectWindow(0, kClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 4, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance);
}

LRESULT Splitter::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      OnButtonDown(GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP:
    // Capture taken by another window also ends the drag; ReleaseCapture is then skipped because
    // this window no longer holds it.
    case WM_CAPTURECHANGED:
      OnDragEnd(message == WM_LBUTTONUP);
      return 0;
    default:
      return BaseWindow::OnMessage(message, wParam, lParam);
  }
}

void Splitter::OnButtonDown(int y) {
  SetCapture(Handle());
  dragging_ = true;
  grabY_ = y;
}

void Splitter::OnMouseMove(int y) {
  if (!dragging_) return;
  const int delta = y - grabY_;
  if (delta != 0) onDrag_(delta);
}

void Splitter::OnDragEnd(bool buttonUp) {
  dragging_ = false;
  if (buttonUp) ReleaseCapture();
}
