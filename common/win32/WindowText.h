// A window's text, asked for with WM_GETTEXT as any other process would have to.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

inline std::string WindowText(HWND window) {
  std::string text(static_cast<size_t>(::GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<size_t>(
      ::SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]))));
  return text;
}

}  // namespace win32
