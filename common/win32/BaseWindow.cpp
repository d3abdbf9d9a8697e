// BaseWindow: the static procedure, the exception boundary and the painting pair.
#include "common/win32/BaseWindow.h"

#include "common/win32/Boundary.h"
#include "common/win32/Handles.h"

namespace win32 {

namespace {

// The answer of a message whose handler threw.
LRESULT FailedAnswer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // FALSE for WM_NCCREATE and -1 for WM_CREATE both make CreateWindowExA return nullptr; every
  // other message gets the answer it would have had unhandled.
  switch (message) {
    case WM_NCCREATE:
      return FALSE;
    case WM_CREATE:
      return -1;
    default:
      return ::DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

// Detaching first sends the window's WM_DESTROY and WM_NCDESTROY to DefWindowProc instead of to an
// object whose derived part is already gone.
BaseWindow::~BaseWindow() {
  if (!window_) return;
  const HWND window = window_;
  Detach();
  ::DestroyWindow(window);
}

HWND BaseWindow::CreateObjectWindow(DWORD exStyle, const char* className, const char* title,
                                    DWORD style, int x, int y, int width, int height,
                                    HWND parent, HMENU menuOrId, HINSTANCE instance) {
  // `this` becomes CREATESTRUCTA::lpCreateParams, which Procedure reads at WM_NCCREATE.
  return ::CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent,
                           menuOrId, instance, this);
}

void BaseWindow::Destroy() {
  // Procedure detaches at WM_NCDESTROY, so window_ is nullptr once DestroyWindow returns.
  if (window_) ::DestroyWindow(window_);
}

void BaseWindow::Detach() {
  if (!window_) return;
  ::SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  window_ = nullptr;
}

LRESULT CALLBACK BaseWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                       LPARAM lParam) {
  // WM_NCCREATE is the first message with the creation data; messages before it find no object and
  // get DefWindowProc.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<BaseWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->window_ = window;
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<BaseWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return ::DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // The last message: the object no longer has a window.
    self->Detach();
    return ::DefWindowProcA(window, message, wParam, lParam);
  }
  try {
    return self->OnMessage(message, wParam, lParam);
  } catch (...) {
    // OnException hears the message and the caught text; a throw from OnException itself is
    // swallowed.
    TellFailure([&](const char* text) { self->OnException(message, text); });
  }
  // Reached only after a throw.
  return FailedAnswer(window, message, wParam, lParam);
}

LRESULT BaseWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      return OnPaint();
    case WM_PRINTCLIENT: {
      RECT client = {};
      ::GetClientRect(window_, &client);
      // The DC comes in wParam, and the whole client rectangle is drawn.
      PaintContent(reinterpret_cast<HDC>(wParam), client);
      return 0;
    }
    default:
      return DefaultMessage(message, wParam, lParam);
  }
}

LRESULT BaseWindow::OnPaint() {
  const PaintScope paint(window_);
  PaintContent(paint.dc(), paint.area());
  return 0;
}

}  // namespace win32
