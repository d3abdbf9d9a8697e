// Tandemix's program entry: the main window and its message loop.
#include <windows.h>
#include <commctrl.h>

#include "tandemix/win32/FormMain.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  TMain main(instance);
  if (!main.Create()) return 1;
  ShowWindow(main.Handle(), show);
  UpdateWindow(main.Handle());

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // Tab between controls and Enter for the default button, as in a form.
    if (main.Handle() && IsDialogMessageA(main.Handle(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
