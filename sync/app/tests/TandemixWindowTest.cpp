// Tandemix as a whole program under Wine: first start, saved settings, errors, window limits.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include <shlwapi.h>

#include <string>

#include "sync/app/resource.h"
#include "tools/automation/Automation.h"

namespace {

// Every test resets this key first, through DeleteSettings or SaveAll, so saved values never carry
// over from one test to the next.
constexpr char kKey[] = "Software\\quenby\\Tandemix";

// SHDeleteKeyA removes the key with its values and subkeys; its result is ignored, so a key that
// does not exist yet is no error.
void DeleteSettings() { SHDeleteKeyA(HKEY_CURRENT_USER, kKey); }

// The ASSERT_EQ below returns only from this helper; the calling test goes on and fails at a later
// check.
void SetNumber(const char* name, DWORD value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

void SetText(const char* name, const char* value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // The size counts the terminating null, so the stored REG_SZ value ends properly.
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 static_cast<DWORD>(strlen(value) + 1));
  RegCloseKey(key);
}

// -1 when the value is missing or not a number.
long Number(const char* name) {
  DWORD value = 0, size = sizeof value, type = 0;
  // RRF_RT_ANY fetches a value of any type, so the type check decides; a non-DWORD value longer
  // than the 4-byte buffer fails the call and also ends up as -1.
  if (RegGetValueA(HKEY_CURRENT_USER, kKey, name, RRF_RT_ANY, &type, &value, &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD) {
    return -1;
  }
  return static_cast<long>(value);
}

// Starts from an empty key, so exactly these five values exist when the program starts.
void SaveAll(DWORD server, DWORD syncPrompt, DWORD suggest, DWORD gradient, DWORD port) {
  DeleteSettings();
  SetNumber("Server", server);
  SetNumber("SyncPrompt", syncPrompt);
  SetNumber("SuggestMusic", suggest);
  SetNumber("GradiantTitle", gradient);
  SetNumber("Port", port);
}

// The address the program is expected to show as its own: the first IPv4 address of the host's
// name, or an empty string when the lookup fails.
std::string LocalAddress() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  char name[256] = {};
  gethostname(name, sizeof name);
  hostent* host = gethostbyname(name);
  std::string address;
  if (host && host->h_addr_list[0]) {
    address = inet_ntoa(*reinterpret_cast<in_addr*>(host->h_addr_list[0]));
  }
  WSACleanup();
  return address;
}

class Tandemix : public ::testing::Test {
 protected:
  // The quotes keep an executable path that contains spaces as one command token.
  std::string Command() const { return "\"" + WindowsPath(TANDEMIX_EXE) + "\""; }
};

// With no key, the defaults appear: the client role's host field, port 4096, a disabled message
// button and a 496 by 420 window. The settings are read back only after Close, because the program
// writes them when it exits.
TEST_F(Tandemix, FirstStartWithoutSavedSettings) {
  DeleteSettings();
  ProgramProcess program(Command());
  ASSERT_TRUE(program.Started());
  const HWND main = program.WaitForWindow("TMain");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(WindowText(main), "Tandemix ");
  EXPECT_TRUE(IsWindowVisible(ChildById(main, IDC_HOSTEDIT)));
  EXPECT_FALSE(IsWindowVisible(ChildById(main, IDC_CLIENTLIST)));
  EXPECT_EQ(WindowText(ChildById(main, IDC_HOSTEDIT)), LocalAddress());
  EXPECT_EQ(WindowText(ChildById(main, IDC_PORTEDIT)), "4096");
  EXPECT_EQ(WindowText(ChildById(main, IDC_CONNECTBTN)), "C&onnect");
  EXPECT_FALSE(IsWindowEnabled(ChildById(main, IDC_MESSAGEBTN)));
  const HWND status = ChildById(main, IDC_STATUSBAR);
  EXPECT_EQ(StatusBarText(status, 0), "Not Synchronized");
  EXPECT_EQ(StatusBarText(status, 1), "Not Connected");
  RECT r;
  GetWindowRect(main, &r);
  EXPECT_EQ(r.right - r.left, 496);
  EXPECT_EQ(r.bottom - r.top, 420);

  program.Close(main);
  EXPECT_EQ(Number("Server"), 0);
  EXPECT_EQ(Number("SyncPrompt"), 1);
  EXPECT_EQ(Number("SuggestMusic"), 0);
  EXPECT_EQ(Number("GradiantTitle"), 1);
  EXPECT_EQ(Number("Port"), 4096);
}

// Server 1 makes the program listen on the saved port. The status bar updates later, so WaitUntil
// polls for it instead of reading it at once.
TEST_F(Tandemix, ResumesTheServerRoleAtTheSavedPort) {
  SaveAll(1, 0, 1, 0, 3000);
  ProgramProcess program(Command());
  const HWND main = program.WaitForWindow("TMain");
  ASSERT_NE(main, nullptr);
  const HWND status = ChildById(main, IDC_STATUSBAR);
  const std::string expected = "Server at " + LocalAddress() + " on port 3000";
  EXPECT_TRUE(WaitUntil([&] { return StatusBarText(status, 1) == expected; }))
      << StatusBarText(status, 1);
  EXPECT_FALSE(IsWindowVisible(ChildById(main, IDC_HOSTEDIT)));
  EXPECT_TRUE(IsWindowVisible(ChildById(main, IDC_CLIENTLIST)));
  // Its own client connects through the listening port and gets the first row.
  const HWND list = ChildById(main, IDC_CLIENTLIST);
  EXPECT_TRUE(WaitUntil([&] { return ListViewCount(list) == 1; }));
  EXPECT_EQ(ListViewText(list, 0, 0), LocalAddress());
  // The row's columns are address, "100%" and "Center" for the program's own client.
  EXPECT_EQ(ListViewText(list, 0, 1), "100%");
  EXPECT_EQ(ListViewText(list, 0, 2), "Center");
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(ChildById(main, IDC_MESSAGEBTN)); }));

  program.Close(main);
  EXPECT_EQ(Number("Server"), 1);
  EXPECT_EQ(Number("SyncPrompt"), 0);
  EXPECT_EQ(Number("SuggestMusic"), 1);
  EXPECT_EQ(Number("GradiantTitle"), 0);
  EXPECT_EQ(Number("Port"), 3000);
}

// Port is stored as text, so the program must report the type and fall back to 4096, ignoring the
// "3000" inside the string.
TEST_F(Tandemix, ValueOfTheWrongTypeIsReported) {
  SaveAll(0, 1, 0, 1, 4096);
  SetText("Port", "3000");
  ProgramProcess program(Command());
  const HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Invalid data type for 'Port'");
  EXPECT_EQ(WindowText(box), "Tandemix");
  // Posting IDOK dismisses the box as a click on OK would, so startup can go on to the main
  // window.
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  const HWND main = program.WaitForWindow("TMain");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(WindowText(ChildById(main, IDC_PORTEDIT)), "4096");
  program.Close(main);
  EXPECT_EQ(Number("Port"), 4096);  // written back as a number at close
}

// Only Server is present, so the box is expected to name SyncPrompt; after OK the main window must
// still open.
TEST_F(Tandemix, MissingValueIsReported) {
  DeleteSettings();
  SetNumber("Server", 0);
  ProgramProcess program(Command());
  const HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Failed to get data for 'SyncPrompt'");
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  const HWND main = program.WaitForWindow("TMain");
  ASSERT_NE(main, nullptr);
  program.Close(main);
}

TEST_F(Tandemix, WindowCannotBeMadeSmallerThanItsDesign) {
  DeleteSettings();
  ProgramProcess program(Command());
  const HWND main = program.WaitForWindow("TMain");
  ASSERT_NE(main, nullptr);
  // 300 by 200 is below the 496 by 420 design size, so the window must stay at least that large.
  // 700 by 500 is above it, so that width must be taken exactly.
  SetWindowPos(main, nullptr, 10, 10, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r;
  GetWindowRect(main, &r);
  EXPECT_GE(r.right - r.left, 496);
  EXPECT_GE(r.bottom - r.top, 420);
  SetWindowPos(main, nullptr, 10, 10, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
  GetWindowRect(main, &r);
  EXPECT_EQ(r.right - r.left, 700);
  // The message bar follows the width.
  RECT button, client;
  GetClientRect(main, &client);
  GetWindowRect(ChildById(main, IDC_MESSAGEBTN), &button);
  POINT right = {button.right, button.top};
  ScreenToClient(main, &right);
  // After resizing, the message button's right edge must sit 4 pixels inside the client area's
  // right edge.
  EXPECT_EQ(right.x, client.right - 4);
  program.Close(main);
}

TEST_F(Tandemix, TrayDoubleClickHidesAndShowsTheWindow) {
  DeleteSettings();
  ProgramProcess program(Command());
  const HWND main = program.WaitForWindow("TMain");
  ASSERT_NE(main, nullptr);
  // The mouse message goes in lParam. SendMessageA returns only after the window has handled the
  // message, so the visibility checks can follow at once.
  constexpr UINT kTrayMessage = WM_APP + 1;
  SendMessageA(main, kTrayMessage, 1, WM_LBUTTONDBLCLK);
  EXPECT_FALSE(IsWindowVisible(main));
  SendMessageA(main, kTrayMessage, 1, WM_LBUTTONDOWN);  // a single click does nothing
  EXPECT_FALSE(IsWindowVisible(main));
  SendMessageA(main, kTrayMessage, 1, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(IsWindowVisible(main));
  program.Close(main);
}

// Wine keeps a menu's state inside its own process, so the menus' enabling is checked on the
// state function natively; here the Gradiant Title command and what it saves.
TEST_F(Tandemix, GradiantTitleCommandIsSavedWithTheServerRole) {
  // The program starts as a server on port 3001 with GradiantTitle 1. Toggling the command must
  // save 0, while Server and Port keep their values.
  SaveAll(1, 1, 0, 1, 3001);
  ProgramProcess program(Command());
  const HWND main = program.WaitForWindow("TMain");
  ASSERT_NE(main, nullptr);
  const HWND status = ChildById(main, IDC_STATUSBAR);
  // rfind at position 0 is a prefix test; it waits until listening has begun before the command is
  // sent.
  ASSERT_TRUE(WaitUntil([&] { return StatusBarText(status, 1).rfind("Server at", 0) == 0; }));
  EXPECT_NE(StatusBarText(status, 1).find("on port 3001"), std::string::npos);
  SendMessageA(main, WM_COMMAND, IDM_GRADIANTTITLE, 0);
  program.Close(main);
  EXPECT_EQ(Number("GradiantTitle"), 0);
  EXPECT_EQ(Number("Server"), 1);
  EXPECT_EQ(Number("Port"), 3001);
}

}  // namespace
