// Dialog 101: the enable box and the port, changed in memory only.
#pragma once

#include <windows.h>

namespace farplug {

INT_PTR CALLBACK configDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace farplug
