// The notification-area icon.
#include "tandemix/win32/TrayIcon.h"

#include <shellapi.h>

namespace {
constexpr UINT kIconId = 1;
}

bool TrayIcon::Add(HWND owner, UINT callbackMessage, HICON icon, const std::string& tip) {
  NOTIFYICONDATAA data = {};
  data.cbSize = NOTIFYICONDATAA_V1_SIZE;  // understood by every shell
  data.hWnd = owner;
  data.uID = kIconId;
  data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = callbackMessage;
  data.hIcon = icon;
  // At most 63 characters and a terminator are copied, which fits the 64 characters the V1 size
  // covers. A longer tip is cut short.
  lstrcpynA(data.szTip, tip.c_str(), 64);
  if (!Shell_NotifyIconA(NIM_ADD, &data)) return false;
  // owner_ is set only on success, so Remove and the destructor delete only an icon that was
  // added.
  owner_ = owner;
  return true;
}

void TrayIcon::Remove() {
  // Without an added icon, Remove does nothing, so calling it twice is harmless.
  if (!owner_) return;
  NOTIFYICONDATAA data = {};
  data.cbSize = NOTIFYICONDATAA_V1_SIZE;
  data.hWnd = owner_;
  data.uID = kIconId;
  Shell_NotifyIconA(NIM_DELETE, &data);
  owner_ = nullptr;
}
