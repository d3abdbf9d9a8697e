// BaseWindow: one object per window, reached from the window's messages through one procedure.
#pragma once

#include <windows.h>

namespace win32 {

// The static procedure stores `this` at WM_NCCREATE and hands every message to OnMessage,
// whose switch in the derived class unpacks the parameters and calls typed handlers; what it
// does not handle goes to BaseWindow::OnMessage, which paints (WM_PAINT begins and ends
// painting around PaintContent, WM_PRINTCLIENT reuses PaintContent) and leaves the rest to
// DefWindowProc. Exceptions stop at the procedure (see Boundary.h): OnException is told, then
// the message gets DefWindowProc's answer, and a throwing creation fails the creation.
class BaseWindow {
 public:
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;

  // The window from WM_NCCREATE until WM_NCDESTROY; nullptr before and after.
  HWND Handle() const { return window_; }

  // The procedure every class of these windows registers; the object comes with the window's
  // creation data (CreateObjectWindow).
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  BaseWindow() = default;
  // A window still open is cut off from the object first, so that its last messages never
  // reach a half-destroyed object. A derived class whose WM_DESTROY matters destroys its
  // window itself (Destroy) in its own destructor.
  virtual ~BaseWindow();

  // CreateWindowExA with this object as the window's own; the window, or nullptr.
  HWND CreateObjectWindow(DWORD exStyle, const char* className, const char* title, DWORD style,
                          int x, int y, int width, int height, HWND parent, HMENU menuOrId,
                          HINSTANCE instance);
  // Destroys the window now, while its messages still reach the object.
  void Destroy();
  // Cuts the window off from the object: later messages get DefWindowProc only.
  void Detach();

  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(window_, message, wParam, lParam);
  }
  // Draws the client area, or the part of it given, on a DC that is ready.
  virtual void PaintContent(HDC, const RECT&) {}
  // A handler threw while handling `message`; `text` is its text, "" when it has none.
  virtual void OnException(UINT, const char*) {}

 private:
  LRESULT OnPaint();

  HWND window_ = nullptr;
};

}  // namespace win32
