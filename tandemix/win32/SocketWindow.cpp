// The hidden notification window of the socket components.
#include "tandemix/win32/SocketWindow.h"

namespace {

constexpr char kClassName[] = "TandemixSocketWindow";

HINSTANCE ModuleInstance() { return GetModuleHandleA(nullptr); }

}  // namespace

SocketWindow::SocketWindow(Handler handler) : handler_(std::move(handler)) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = ModuleInstance();
  windowClass.lpszClassName = kClassName;
  RegisterClassA(&windowClass);  // fails harmlessly when a previous component registered it
  // A message-only window: never shown, never enumerated, only receives what is posted. A
  // handler that throws has its message answered by DefWindowProc, which for these is 0: the
  // handlers report their own failures.
  CreateObjectWindow(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ModuleInstance());
}

UINT SocketWindow::NextSocketMessage() {
  const UINT message = kFirstSocketMessage + nextMessage_;
  nextMessage_ = (nextMessage_ + 1) % kSocketMessageCount;
  return message;
}

LRESULT SocketWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message >= WM_APP && message < kFirstSocketMessage + kSocketMessageCount) ||
      message == WM_TIMER) {
    handler_(message, wParam, lParam);
    return 0;
  }
  return BaseWindow::OnMessage(message, wParam, lParam);
}
