// farpad's program entry: the application object runs the mini-player, and the program ends with it.
#include <windows.h>
#include <commctrl.h>

#include "farpad/win32/ClientApp.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // List views and property sheets of the dialogs opened from the mini-player.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  farpad::CClientApp app(instance);
  return app.Run();
}
