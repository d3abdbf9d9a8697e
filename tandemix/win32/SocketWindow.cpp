// The hidden notification window of the socket components.
#include "tandemix/win32/SocketWindow.h"

namespace {

constexpr char kClassName[] = "TandemixSocketWindow";
constexpr UINT kFirstSocketMessage = WM_APP + 3;
constexpr UINT kSocketMessageCount = 0x3000;  // stays below 0xC000, the registered messages

HINSTANCE ModuleInstance() { return GetModuleHandleA(nullptr); }

}  // namespace

SocketWindow::SocketWindow(Handler handler) : handler_(std::move(handler)) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = &SocketWindow::WindowProc;
  windowClass.hInstance = ModuleInstance();
  windowClass.lpszClassName = kClassName;
  RegisterClassA(&windowClass);  // fails harmlessly when a previous component registered it
  // A message-only window: never shown, never enumerated, only receives what is posted.
  window_ = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            ModuleInstance(), this);
}

SocketWindow::~SocketWindow() {
  if (window_) DestroyWindow(window_);
}

UINT SocketWindow::NextSocketMessage() {
  const UINT message = kFirstSocketMessage + nextMessage_;
  nextMessage_ = (nextMessage_ + 1) % kSocketMessageCount;
  return message;
}

LRESULT CALLBACK SocketWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<SocketWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self && ((message >= WM_APP && message < kFirstSocketMessage + kSocketMessageCount) ||
               message == WM_TIMER)) {
    // No C++ exception may cross the window system; the handlers report their own failures.
    try {
      self->handler_(message, wParam, lParam);
    } catch (...) {
    }
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
