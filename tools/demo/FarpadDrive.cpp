// Drives the farpad of its own machine as a person would, one command per run, for demos and
// scenario tests:
//   farpad_drive.exe wait | status | wait-status TEXT | click prev|play|pause|stop|next|rwd|fwd|
//                    volup|voldown | wheel DELTA | move X Y | close
//                    picker | picker-dir FOLDER | picker-add NAME | picker-geometry
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "farpad/win32/resource.h"
#include "tools/testkit/CommonControls.h"
#include "tools/testkit/HangWatchdog.h"
#include "tools/testkit/Wait.h"
#include "tools/testkit/WindowQuery.h"

namespace {

// Bound on each wait for a window or a state, in milliseconds.
constexpr DWORD kPatience = 60000;

HWND MainWindow() {
  HWND main = nullptr;
  // The main window is a dialog-class window titled "Farcontrol"; null comes back once the bound
  // passes.
  WaitUntil([&] { return (main = FindWindowA("#32770", "Farcontrol")) != nullptr; }, kPatience);
  return main;
}

int ButtonId(const std::string& name) {
  const struct {
    const char* name;
    int id;
  } buttons[] = {{"prev", IDC_PREV}, {"play", IDC_PLAY}, {"pause", IDC_PAUSE},
                 {"stop", IDC_STOP}, {"next", IDC_NEXT}, {"rwd", IDC_RWD},
                 {"fwd", IDC_FWD},   {"volup", IDC_VOLUP}, {"voldown", IDC_VOLDOWN}};
  for (const auto& button : buttons) {
    if (name == button.name) return button.id;
  }
  // Zero marks an unknown name; main relies on it to send such a click on to "unknown command".
  return 0;
}

HWND Picker() {
  HWND picker = nullptr;
  WaitUntil([&] {
    picker = FindWindowA("#32770", "Select a file to add to the playlist");
    // Waits until the picker is also visible, not only present.
    return picker && IsWindowVisible(picker);
  }, kPatience);
  return picker;
}

std::string Rows(HWND picker) {
  const HWND list = ChildById(picker, IDC_FILE_LIST);
  const int count = ListViewCount(list);
  // Two rows a and b give "2 names: a, b"; an empty list gives "0 names" alone.
  std::string text = std::to_string(count) + (count == 1 ? " name" : " names");
  for (int row = 0; row < count; ++row) text += (row ? ", " : ": ") + ListViewText(list, row, 0);
  return text;
}

std::string Status(HWND main) {
  // Status and time text joined by a space, the form every reporting command prints.
  return WindowText(ChildById(main, IDC_STATUS)) + " " + WindowText(ChildById(main, IDC_TIME));
}

}  // namespace

int main(int argc, char** argv) {
  // No argument gives an empty command, which ends as an unknown command once the window is found.
  const std::string command = argc > 1 ? argv[1] : "";
  hang_watchdog::WatchRun(hang_watchdog::LimitMs(), "farpad_drive " + command);
  HWND main = MainWindow();
  // Exit codes: 1 when a window or awaited state did not come, 2 for an unknown command, 0
  // otherwise.
  if (!main) {
    std::printf("no farpad window\n");
    return 1;
  }
  if (command == "wait") {
    std::printf("farpad is up\n");
  } else if (command == "status") {
    std::printf("%s\n", Status(main).c_str());
  } else if (command == "wait-status" && argc > 2) {
    const std::string want = argv[2];
    const bool found = WaitUntil(
        [&] { return WindowText(ChildById(main, IDC_STATUS)) == want; }, kPatience);
    std::printf("%s\n", Status(main).c_str());
    return found ? 0 : 1;
  } else if (command == "click" && argc > 2 && ButtonId(argv[2]) != 0) {
    // BM_CLICK is posted to the button itself, so the press goes through the button as a mouse
    // click would and this program does not wait for its handler.
    PostMessageA(ChildById(main, ButtonId(argv[2])), BM_CLICK, 0, 0);
  } else if (command == "picker") {
    PostMessageA(ChildById(main, IDC_FILE), BM_CLICK, 0, 0);
    const HWND picker = Picker();
    if (!picker) {
      std::printf("no file picker\n");
      return 1;
    }
    // The list comes from the server after the picker has opened.
    WaitUntil([&] { return ListViewCount(ChildById(picker, IDC_FILE_LIST)) > 0; }, 10000);
    // Printed even when the list stayed empty after 10 s.
    std::printf("file picker lists %s\n", Rows(picker).c_str());
  } else if (command == "picker-dir" && argc > 2) {
    const HWND picker = Picker();
    if (!picker) return 1;
    const HWND list = ChildById(picker, IDC_FILE_LIST);
    const int before = ListViewCount(list);
    SetWindowTextA(ChildById(picker, IDC_ENTRY), argv[2]);
    PostMessageA(ChildById(picker, IDC_CHANGE_DIR), BM_CLICK, 0, 0);
    // Done when the count changes; a folder with as many names as before waits the full 20 s
    // before printing.
    WaitUntil([&] { return ListViewCount(list) != before; }, 20000);
    std::printf("in %s the file picker lists %s\n", argv[2], Rows(picker).c_str());
  } else if (command == "picker-geometry") {  // as X's -crop takes it
    const HWND picker = Picker();
    if (!picker) return 1;
    RECT r = {};
    GetWindowRect(picker, &r);
    // Width x height + left + top, e.g. 400x300+10+20.
    std::printf("%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
  } else if (command == "picker-add" && argc > 2) {
    const HWND picker = Picker();
    if (!picker) return 1;
    SetWindowTextA(ChildById(picker, IDC_ENTRY), argv[2]);
    // The name counts as added only when the picker closes.
    PostMessageA(picker, WM_COMMAND, IDOK, 0);
    const bool closed = WaitUntil([&] { return !IsWindow(picker); }, kPatience);
    std::printf("%s %s\n", closed ? "added" : "could not add", argv[2]);
    return closed ? 0 : 1;
  } else if (command == "wheel" && argc > 2) {
    // The delta goes in the high word with no keys down in the low word (120 is one notch up, -120
    // one down); lParam zero is screen point 0,0.
    PostMessageA(main, WM_MOUSEWHEEL, MAKEWPARAM(0, std::atoi(argv[2])), 0);
  } else if (command == "move" && argc > 3) {
    // SWP_NOSIZE makes the zero width and height be ignored, so only the position changes.
    SetWindowPos(main, nullptr, std::atoi(argv[2]), std::atoi(argv[3]), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
  } else if (command == "close") {
    // The same close request a title bar's close button sends.
    PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else {
    std::printf("unknown command\n");
    return 2;
  }
  return 0;
}
