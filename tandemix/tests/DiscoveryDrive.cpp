// Drives the Tandemix of its own machine through Find Servers, one command per run, for the
// discovery scenario:
//   tandemix_discovery_drive.exe serve PORT | serve off | port PORT | connect | disconnect |
//                                texts | dismiss | find PORT (ok ROW | open ROW | cancel | keep)
// serve takes the server role at the port (leaving it first when it is on), or leaves it.
// find prints each row of the list ("row: NAME|ADDRESS|PORT|MEMBERS") and, when the list is
// empty, its empty text ("empty: TEXT"); keep leaves the dialog open and prints its place
// ("dialog: LEFT TOP RIGHT BOTTOM") for a screenshot.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tandemix/win32/resource.h"
#include "tools/testkit/CommonControls.h"
#include "tools/testkit/HangWatchdog.h"
#include "tools/testkit/Wait.h"
#include "tools/testkit/WindowQuery.h"

namespace {

// Guards against a hang only, as the test kit's waits do.
constexpr DWORD kPatience = 60000;

int Fail(const std::string& what) {
  std::printf("failed: %s\n", what.c_str());
  return 1;
}

std::string Status(HWND main) { return StatusBarText(ChildById(main, IDC_STATUSBAR), 1); }

bool WaitForStatus(HWND main, const std::string& prefix) {
  return WaitUntil([&] { return Status(main).rfind(prefix, 0) == 0; }, kPatience);
}

void SetText(HWND control, const std::string& text) {
  SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The port box's text, set as typing would; the box tells the program itself.
void SetPort(HWND main, const std::string& port) { SetText(ChildById(main, IDC_PORTEDIT), port); }

void PrintTexts(HWND main) {
  std::printf("host: %s\nport: %s\n", WindowText(ChildById(main, IDC_HOSTEDIT)).c_str(),
              WindowText(ChildById(main, IDC_PORTEDIT)).c_str());
}

HWND WaitForFindServers(HWND main) {
  HWND dialog = nullptr;
  WaitUntil(
      [&] {
        dialog = FindProcessWindow(WindowProcessId(main), "#32770");
        return dialog && WindowText(dialog) == "Find Servers";
      },
      kPatience);
  return dialog && WindowText(dialog) == "Find Servers" ? dialog : nullptr;
}

// A double-click as the mouse gives it, at the middle of the row.
void DoubleClick(HWND list, int row) {
  RECT r = ListViewRowRect(list, row);
  POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ScreenToClient(list, &at);
  const LPARAM where = MAKELPARAM(at.x, at.y);
  PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, where);
  PostMessageA(list, WM_LBUTTONUP, 0, where);
  PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
  PostMessageA(list, WM_LBUTTONUP, 0, where);
}

int Find(HWND main, int argc, char** argv) {
  if (argc < 4) return Fail("find PORT ACTION");
  const std::string action = argv[3];
  const int row = argc > 4 ? std::atoi(argv[4]) : 0;
  SetPort(main, argv[2]);
  PostMessageA(main, WM_COMMAND, IDM_FINDSERVERS, 0);
  const HWND dialog = WaitForFindServers(main);
  if (!dialog) return Fail("no Find Servers dialog");
  const HWND list = ChildById(dialog, IDC_FINDSERVERS_LIST);
  const int rows = ListViewCount(list);
  for (int i = 0; i < rows; ++i) {
    std::printf("row: %s|%s|%s|%s\n", ListViewText(list, i, 0).c_str(),
                ListViewText(list, i, 1).c_str(), ListViewText(list, i, 2).c_str(),
                ListViewText(list, i, 3).c_str());
  }
  const HWND empty = ChildById(dialog, IDC_FINDSERVERS_EMPTY);
  if (IsWindowVisible(empty)) std::printf("empty: %s\n", WindowText(empty).c_str());
  std::printf("ok button: %s\n", IsWindowEnabled(ChildById(dialog, IDOK)) ? "enabled" : "disabled");

  if (action == "keep") {
    RECT r;
    GetWindowRect(dialog, &r);
    std::printf("dialog: %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
  }
  if (action == "ok") {
    if (!ListViewSelect(list, row)) return Fail("cannot select the row");
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  } else if (action == "open") {
    DoubleClick(list, row);
    if (!WaitUntil([&] { return !IsWindow(dialog); }, kPatience)) return Fail("the dialog stays");
    PrintTexts(main);
    if (!WaitForStatus(main, "Connected to")) return Fail(Status(main));
    std::printf("%s\n", Status(main).c_str());
    return 0;
  } else if (action == "cancel") {
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  } else {
    return Fail("unknown action " + action);
  }
  if (!WaitUntil([&] { return !IsWindow(dialog); }, kPatience)) return Fail("the dialog stays");
  PrintTexts(main);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("no command");
  const std::string command = argv[1];
  hang_watchdog::WatchRun(hang_watchdog::LimitMs(), "tandemix_discovery_drive " + command);
  HWND main = nullptr;
  WaitUntil([&] { return (main = FindWindowA("TMain", nullptr)) != nullptr; }, kPatience);
  if (!main) return Fail("no Tandemix window");

  if (command == "serve" && argc > 2) {
    const std::string port = argv[2];
    if (Status(main).rfind("Server at", 0) == 0) {
      PostMessageA(main, WM_COMMAND, IDM_SERVER, 0);
      if (!WaitUntil([&] { return Status(main).rfind("Server at", 0) != 0; }, kPatience)) {
        return Fail("the role stays on");
      }
    }
    if (port != "off") {
      SetPort(main, port);
      PostMessageA(main, WM_COMMAND, IDM_SERVER, 0);
      if (!WaitForStatus(main, "Server at")) return Fail(Status(main));
    }
    std::printf("%s\n", Status(main).c_str());
  } else if (command == "port" && argc > 2) {
    SetPort(main, argv[2]);
    PrintTexts(main);
  } else if (command == "connect") {
    // With what Host and Port hold.
    PostMessageA(main, WM_COMMAND, MAKEWPARAM(IDC_CONNECTBTN, BN_CLICKED),
                 reinterpret_cast<LPARAM>(ChildById(main, IDC_CONNECTBTN)));
    if (!WaitForStatus(main, "Connected to")) return Fail(Status(main));
    std::printf("%s\n", Status(main).c_str());
  } else if (command == "disconnect") {
    PostMessageA(main, WM_COMMAND, IDM_DISCONNECT, 0);
    if (!WaitForStatus(main, "Not Connected")) return Fail(Status(main));
    std::printf("%s\n", Status(main).c_str());
  } else if (command == "texts") {
    PrintTexts(main);
    std::printf("status: %s\n", Status(main).c_str());
  } else if (command == "dismiss") {
    const HWND dialog = WaitForFindServers(main);
    if (!dialog) return Fail("no Find Servers dialog");
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    if (!WaitUntil([&] { return !IsWindow(dialog); }, kPatience)) return Fail("the dialog stays");
    PrintTexts(main);
  } else if (command == "find") {
    return Find(main, argc, argv);
  } else {
    return Fail("unknown command " + command);
  }
  std::fflush(stdout);
  return 0;
}
