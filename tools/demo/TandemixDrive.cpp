// Drives the Tandemix of its own machine as a person would, one command per run, for demos
// and scenario tests:
//   tandemix_drive.exe wait | server | connect HOST | select PATH | sync | play | stop |
//                      confirm | status | move X Y | about | close-about | chat TEXT |
//                      select-row N | volume POSITION | kick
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

// Every wait in this tool gives up after 30 seconds, and the caller then prints a failure line
// instead of blocking for ever.
constexpr DWORD kPatience = 30000;

// Polls for the top-level window of class TMain, so a command started just before the program has
// made its window still finds it; after kPatience the answer is nullptr.
HWND MainWindow() {
  HWND main = nullptr;
  WaitUntil([&] { return (main = FindWindowA("TMain", nullptr)) != nullptr; }, kPatience);
  return main;
}

void Click(HWND main, int id) {
  // Posted: the handler may open a modal box, which a sent click would wait for.
  PostMessageA(main, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(ChildById(main, id)));
}

// Text of one part of the status bar: part 1 holds the connection state the commands wait on, and
// status prints part 0 alongside it.
std::string Status(HWND main, int part) {
  return StatusBarText(ChildById(main, IDC_STATUSBAR), part);
}

// rfind with position 0 can only match at the very start, so a status of "Connected to x" passes
// for the prefix "Connected to" but "Not connected to x" does not.
bool WaitForStatus(HWND main, const std::string& prefix) {
  return WaitUntil([&] { return Status(main, 1).rfind(prefix, 0) == 0; }, kPatience);
}

// A dialog of the program with this caption; nullptr on time-out.
HWND WaitForDialog(HWND main, const std::string& caption) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        // Any standard dialog (class #32770) of the main window's process; an empty caption
        // accepts the first one found.
        found = FindProcessWindow(WindowProcessId(main), "#32770");
        return found && (caption.empty() || WindowText(found) == caption);
      },
      kPatience);
  // The test is repeated because found keeps the last dialog seen even when the wait ran out on
  // one with another caption.
  return found && (caption.empty() || WindowText(found) == caption) ? found : nullptr;
}

// Every failure prints one line and ends the run with exit code 1, so a script can tell it from
// success (0).
int Fail(const char* what) {
  std::printf("failed: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("no command");
  const std::string command = argv[1];
  const std::string arg = argc > 2 ? argv[2] : "";
  // Set up before the first wait so that every wait below runs under it; the label names the
  // command.
  hang_watchdog::WatchRun(hang_watchdog::LimitMs(), "tandemix_drive " + command);
  const HWND main = MainWindow();
  if (!main) return Fail("no Tandemix window");

  if (command == "wait") {
    std::printf("ready\n");
  } else if (command == "server") {
    // Posted rather than sent, so the result is judged from the status bar instead of a return
    // value.
    PostMessageA(main, WM_COMMAND, IDM_SERVER, 0);
    if (!WaitForStatus(main, "Server at")) return Fail(Status(main, 1).c_str());
    std::printf("%s\n", Status(main, 1).c_str());
  } else if (command == "connect") {
    // The sent WM_SETTEXT is handled before the click is posted, so the edit box already holds the
    // host when the connect handler reads it.
    SendMessageA(ChildById(main, IDC_HOSTEDIT), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(arg.c_str()));
    Click(main, IDC_CONNECTBTN);
    if (!WaitForStatus(main, "Connected to")) return Fail(Status(main, 1).c_str());
    std::printf("%s\n", Status(main, 1).c_str());
  } else if (command == "select") {
    Click(main, IDC_SELECTBTN);
    const HWND dialog = WaitForDialog(main, "Select Music");
    if (!dialog) return Fail("no Select Music dialog");
    // The explorer-style dialog's file name box, then its Open button.
    HWND name = ChildById(dialog, 0x47C);
    if (!name) name = ChildById(dialog, 0x480);
    if (!name) return Fail("no file name box");
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(arg.c_str()));
    // IDOK posted to the dialog acts as pressing Open; the dialog closing is the sign that it took
    // the name.
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    if (!WaitUntil([&] { return !IsWindow(dialog); }, kPatience)) return Fail("dialog stays");
    std::printf("selected %s\n", arg.c_str());
  } else if (command == "sync" || command == "play" || command == "stop") {
    // These return as soon as the click is posted; their effect is checked by a later status
    // command.
    Click(main, command == "sync" ? IDC_SYNCBTN : command == "play" ? IDC_PLAYPAUSEBTN : IDC_STOPBTN);
    std::printf("%s pressed\n", command.c_str());
  } else if (command == "confirm") {
    // Waits only for a box captioned Confirm that an earlier command made the program open.
    const HWND box = WaitForDialog(main, "Confirm");
    if (!box) return Fail("no confirmation box");
    std::printf("answering Yes to: %s\n", MessageBoxText(box).c_str());
    PostMessageA(box, WM_COMMAND, IDYES, 0);
  } else if (command == "chat") {
    SendMessageA(ChildById(main, IDC_MESSAGETEXT), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(arg.c_str()));
    Click(main, IDC_MESSAGEBTN);
  } else if (command == "status") {
    std::printf("[%s] [%s]\n", Status(main, 0).c_str(), Status(main, 1).c_str());
    const HWND list = ChildById(main, IDC_CLIENTLIST);
    // The client list is read only while it is shown, and each row is printed as four padded
    // columns.
    if (IsWindowVisible(list)) {
      for (int row = 0; row < ListViewCount(list); ++row) {
        std::printf("  %-16s %-6s %-12s %s\n", ListViewText(list, row, 0).c_str(),
                    ListViewText(list, row, 1).c_str(), ListViewText(list, row, 2).c_str(),
                    ListViewText(list, row, 3).c_str());
      }
    }
    const std::string chat = WindowText(ChildById(main, IDC_CHAT));
    if (!chat.empty()) std::printf("  chat: %s\n", chat.c_str());
  } else if (command == "select-row") {
    const HWND list = ChildById(main, IDC_CLIENTLIST);
    // atoi yields 0 for text that is not a number, so such an argument selects row 0.
    if (!ListViewSelect(list, std::atoi(arg.c_str()))) return Fail("cannot select");
    // The list tells the window of the new selection, which refreshes its state.
    std::printf("row %s selected\n", arg.c_str());
  } else if (command == "volume") {
    const HWND tracker = ChildById(main, IDC_VOLUMETRACKER);
    // The tracker can be disabled for a while, so the command waits up to kPatience for it to
    // become enabled.
    if (!WaitUntil([&] { return IsWindowEnabled(tracker) != FALSE; }, kPatience)) {
      return Fail("volume tracker disabled");
    }
    // TBM_SETPOS only moves the thumb and tells the parent nothing, so WM_VSCROLL with
    // TB_THUMBPOSITION is sent as well, as a vertical trackbar would, to make the window act on
    // the new value.
    SendMessageA(tracker, TBM_SETPOS, TRUE, std::atoi(arg.c_str()));
    SendMessageA(main, WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, std::atoi(arg.c_str())),
                 reinterpret_cast<LPARAM>(tracker));
    std::printf("volume at %s\n", arg.c_str());
  } else if (command == "kick") {
    PostMessageA(main, WM_COMMAND, IDM_KICK, 0);
    std::printf("kick\n");
  } else if (command == "move" && argc > 3) {
    SetWindowPos(main, nullptr, std::atoi(argv[2]), std::atoi(argv[3]), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (command == "about") {
    PostMessageA(main, WM_COMMAND, IDM_ABOUT, 0);
    if (!WaitForDialog(main, "About Tandemix v2.00")) return Fail("no about box");
    std::printf("about box open\n");
  } else if (command == "close-about") {
    const HWND box = WaitForDialog(main, "About Tandemix v2.00");
    if (!box) return Fail("no about box");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  } else {
    return Fail("unknown command");
  }
  std::fflush(stdout);
  return 0;
}
