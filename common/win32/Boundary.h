// The one exception policy of every procedure the window system calls into.
//
// No C++ exception ever leaves a window, dialog, property-sheet or hook procedure: the
// platform's frames between the throw and any handler are C code that cannot unwind, so an
// escaping exception ends the process or, worse, leaves the window system's locks held. Each
// procedure therefore catches everything at its boundary, tells its object (which may show the
// failure to the user), and then answers the message as if the object had not handled it:
// DefWindowProc for a window, "not handled" for a dialog, the next hook for a hook. Creation
// is the one exception to that answer: an object whose creation handler threw is not set up,
// so the creation fails instead (WM_NCCREATE answers FALSE, WM_CREATE -1, a modal dialog ends
// with -1).
#pragma once

#include <windows.h>

#include <exception>
#include <utility>

namespace win32 {

// Inside a catch block: the text of the exception being handled, or "" for one that is not a
// standard exception. Valid until the catch block ends.
inline const char* CaughtExceptionText() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "";
  }
}

// Calls `tell(text)` with the caught exception's text; a throwing `tell` is ignored, so that a
// report of a failure can never become one more failure at the boundary.
template <typename Tell>
void TellFailure(Tell&& tell) noexcept {
  try {
    std::forward<Tell>(tell)(CaughtExceptionText());
  } catch (...) {
  }
}

// A hook procedure's body at its boundary: when the body throws, the hook chain goes on as if
// this hook had not been there.
template <typename Body>
LRESULT HookBoundary(int code, WPARAM wParam, LPARAM lParam, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace win32
