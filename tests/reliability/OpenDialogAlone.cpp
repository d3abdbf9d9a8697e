// The system's open-file dialog alone, shown as Tandemix shows its Select Music dialog (same
// fields, flags and owner), for the load and soak programs to measure what the dialog itself
// keeps per opening: a window whose Select button (IDC_SELECTBTN) opens it.
#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "tandemix/win32/resource.h"

namespace {

std::vector<char> file(32768, '\0');

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_SELECTBTN) {
    static const char kFilter[] = "MP3 file (*.mp3)\0*.mp3\0Any file (*.*)\0*.*\0";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = window;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = "Select Music";
    ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    GetOpenFileNameA(&ofn);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "OpenDialogAlone";
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClassA(&windowClass);
  HWND window = CreateWindowA("OpenDialogAlone", "Open dialog alone", WS_OVERLAPPEDWINDOW,
                              40, 40, 320, 200, nullptr, nullptr, instance, nullptr);
  ShowWindow(window, SW_SHOW);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
