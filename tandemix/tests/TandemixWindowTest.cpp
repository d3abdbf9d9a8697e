// Tandemix as a whole program under Wine: first start, saved settings, errors, window limits.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include <shlwapi.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tandemix/win32/Messages.h"
#include "tandemix/win32/resource.h"
#include "tools/testkit/CommonControls.h"
#include "tools/testkit/Paths.h"
#include "tools/testkit/ProgramProcess.h"
#include "tools/testkit/Wait.h"
#include "tools/testkit/WindowQuery.h"

namespace {

constexpr char kKey[] = "Software\\quenby\\Tandemix";

void DeleteSettings() { SHDeleteKeyA(HKEY_CURRENT_USER, kKey); }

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
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 static_cast<DWORD>(strlen(value) + 1));
  RegCloseKey(key);
}

// -1 when the value is missing or not a number.
long Number(const char* name) {
  DWORD value = 0, size = sizeof value, type = 0;
  if (RegGetValueA(HKEY_CURRENT_USER, kKey, name, RRF_RT_ANY, &type, &value, &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD) {
    return -1;
  }
  return static_cast<long>(value);
}

void SaveAll(DWORD server, DWORD syncPrompt, DWORD suggest, DWORD gradient, DWORD port) {
  DeleteSettings();
  SetNumber("Server", server);
  SetNumber("SyncPrompt", syncPrompt);
  SetNumber("SuggestMusic", suggest);
  SetNumber("GradiantTitle", gradient);
  SetNumber("Port", port);
}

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
  std::string Command() const { return Quote(WindowsPath(TANDEMIX_EXE)); }
};

// A server of the sync protocol played by the test: one listening socket on loopback and the
// connection it accepts, plain blocking sockets.
class RawServer {
 public:
  RawServer() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    int size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~RawServer() {
    if (connection_ != INVALID_SOCKET) closesocket(connection_);
    closesocket(listener_);
    WSACleanup();
  }
  unsigned short Port() const { return port_; }
  bool Accept(DWORD timeoutMs = 20000) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listener_, &ready);
    timeval wait = {static_cast<long>(timeoutMs / 1000), 0};
    if (select(0, &ready, nullptr, nullptr, &wait) != 1) return false;
    connection_ = accept(listener_, nullptr, nullptr);
    return connection_ != INVALID_SOCKET;
  }
  bool Send(const std::string& bytes) {
    return send(connection_, bytes.data(), static_cast<int>(bytes.size()), 0) ==
           static_cast<int>(bytes.size());
  }

 private:
  SOCKET listener_ = INVALID_SOCKET;
  SOCKET connection_ = INVALID_SOCKET;
  unsigned short port_ = 0;
};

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

TEST_F(Tandemix, ValueOfTheWrongTypeIsReported) {
  SaveAll(0, 1, 0, 1, 4096);
  SetText("Port", "3000");
  ProgramProcess program(Command());
  const HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Invalid data type for 'Port'");
  EXPECT_EQ(WindowText(box), "Tandemix");
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  const HWND main = program.WaitForWindow("TMain");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(WindowText(ChildById(main, IDC_PORTEDIT)), "4096");
  program.Close(main);
  EXPECT_EQ(Number("Port"), 4096);  // written back as a number at close
}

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
  EXPECT_EQ(right.x, client.right - 4);
  program.Close(main);
}

TEST_F(Tandemix, TrayDoubleClickHidesAndShowsTheWindow) {
  DeleteSettings();
  ProgramProcess program(Command());
  const HWND main = program.WaitForWindow("TMain");
  ASSERT_NE(main, nullptr);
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
  SaveAll(1, 1, 0, 1, 3001);
  ProgramProcess program(Command());
  const HWND main = program.WaitForWindow("TMain");
  ASSERT_NE(main, nullptr);
  const HWND status = ChildById(main, IDC_STATUSBAR);
  ASSERT_TRUE(WaitUntil([&] { return StatusBarText(status, 1).rfind("Server at", 0) == 0; }));
  EXPECT_NE(StatusBarText(status, 1).find("on port 3001"), std::string::npos);
  SendMessageA(main, WM_COMMAND, IDM_GRADIANTTITLE, 0);
  program.Close(main);
  EXPECT_EQ(Number("GradiantTitle"), 0);
  EXPECT_EQ(Number("Server"), 1);
  EXPECT_EQ(Number("Port"), 3001);
}

// The chat box's own limit is 30,000 characters; a long evening's chat goes far past it.
TEST_F(Tandemix, ChatKeepsEveryLinePastTheTextBoxLimit) {
  DeleteSettings();
  RawServer server;
  ProgramProcess program(Command());
  const HWND main = program.WaitForWindow("TMain");
  ASSERT_NE(main, nullptr);
  SendMessageA(ChildById(main, IDC_PORTEDIT), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(std::to_string(server.Port()).c_str()));
  SendMessageA(ChildById(main, IDC_HOSTEDIT), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>("127.0.0.1"));
  PostMessageA(main, WM_COMMAND, IDC_CONNECTBTN, 0);
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(ChildById(main, IDC_MESSAGEBTN)); }));
  const HWND chat = ChildById(main, IDC_CHAT);
  std::vector<std::string> lines;
  for (int n = 0; n < 36; ++n) {
    // One line per read: each is sent once the one before has been shown.
    lines.push_back("10.0.0.9: " + std::string(980, static_cast<char>('a' + n % 26)) + " #" +
                    std::to_string(n));
    const LRESULT before = SendMessageA(chat, WM_GETTEXTLENGTH, 0, 0);
    ASSERT_TRUE(server.Send("0" + lines.back()));
    ASSERT_TRUE(WaitUntil([&] { return SendMessageA(chat, WM_GETTEXTLENGTH, 0, 0) > before; }))
        << "line " << n << " not shown; the chat holds " << before << " characters";
  }
  std::string expected;
  for (const std::string& line : lines) expected += (expected.empty() ? "" : "\r\n") + line;
  ASSERT_GT(expected.size(), 30000u);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(chat) == expected; }))
      << WindowText(chat).size() << " of " << expected.size() << " characters";
  program.Close(main);
}

// A name that cannot be found fails as a refused connect does: the error box, then the button
// offers Disconnect until pressed. The name is looked up off the window thread, and this
// machine has a network of its own: no name server answers, and none outside is asked.
TEST_F(Tandemix, HostThatCannotBeFoundIsReportedAsAFailedConnect) {
  DeleteSettings();
  ProgramProcess program(Command());
  const HWND main = program.WaitForWindow("TMain");
  ASSERT_NE(main, nullptr);
  SendMessageA(ChildById(main, IDC_HOSTEDIT), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>("no-such-host.invalid"));
  PostMessageA(main, WM_COMMAND, IDC_CONNECTBTN, 0);
  const HWND box = program.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  const std::string text = MessageBoxText(box);
  EXPECT_TRUE(text == "Host not found" || text == "Non-authoritative host not found") << text;
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  const HWND button = ChildById(main, IDC_CONNECTBTN);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(button) == "&Disconnect"; })) << WindowText(button);
  EXPECT_FALSE(IsWindowEnabled(ChildById(main, IDC_HOSTEDIT)));
  EXPECT_EQ(StatusBarText(ChildById(main, IDC_STATUSBAR), 1), "Not Connected");
  PostMessageA(main, WM_COMMAND, IDC_CONNECTBTN, 0);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(button) == "C&onnect"; })) << WindowText(button);
  EXPECT_TRUE(IsWindowEnabled(ChildById(main, IDC_HOSTEDIT)));
  program.Close(main);
}

// The labels' mnemonics reach their own trackers; Kick, however it is sent, leaves the own row.
TEST_F(Tandemix, ServerRoleTrackerMnemonicsAndTheOwnRow) {
  SaveAll(1, 1, 0, 1, 3002);
  ProgramProcess program(Command());
  const HWND main = program.WaitForWindow("TMain");
  ASSERT_NE(main, nullptr);
  const HWND list = ChildById(main, IDC_CLIENTLIST);
  const HWND messageBtn = ChildById(main, IDC_MESSAGEBTN);
  ASSERT_TRUE(WaitUntil([&] { return ListViewCount(list) == 1 && IsWindowEnabled(messageBtn); }));
  ASSERT_TRUE(ListViewSelect(list, 0));
  const HWND volume = ChildById(main, IDC_VOLUMETRACKER);
  const HWND balance = ChildById(main, IDC_BALANCETRACKER);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(balance) != FALSE; }));
  const struct {
    char key;
    HWND focus;
    const char* name;
  } mnemonics[] = {{'b', balance, "balance"}, {'v', volume, "volume"}, {'b', balance, "balance"}};
  for (const auto& m : mnemonics) {
    PostMessageA(main, WM_SYSCHAR, m.key, 1 << 29);  // with Alt held
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(main) == m.focus; }))
        << "Alt+" << m.key << " should reach the " << m.name << " tracker";
  }
  // The popup offers no Kick for the own row; the command sent directly must not act either.
  SendMessageA(main, WM_COMMAND, IDM_KICK, 0);
  EXPECT_EQ(ListViewCount(list), 1);
  EXPECT_EQ(ListViewText(list, 0, 0), LocalAddress());
  // The own connection still carries a chat line there and back.
  SendMessageA(ChildById(main, IDC_MESSAGETEXT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("still here"));
  PostMessageA(main, WM_COMMAND, IDC_MESSAGEBTN, 0);
  const HWND chat = ChildById(main, IDC_CHAT);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(chat) == LocalAddress() + ": still here"; }))
      << WindowText(chat);
  EXPECT_EQ(ListViewCount(list), 1);
  program.Close(main);
}

// A link handler of the machine replaced for the length of a test. Wine takes the handlers
// from the classes root, not from the user's own classes.
class LinkHandler {
 public:
  LinkHandler(const char* key, const std::string& command) : key_(key) {
    char value[1024] = {};
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CLASSES_ROOT, key_, nullptr, RRF_RT_REG_SZ, nullptr, value, &size) ==
        ERROR_SUCCESS) {
      saved_ = value;
    }
    set_ = RegSetValueA(HKEY_CLASSES_ROOT, key_, REG_SZ, command.c_str(), 0) == ERROR_SUCCESS;
  }
  ~LinkHandler() { RegSetValueA(HKEY_CLASSES_ROOT, key_, REG_SZ, saved_.c_str(), 0); }
  bool Set() const { return set_; }

 private:
  const char* key_;
  std::string saved_;
  bool set_ = false;
};

// Every link opens with the show command that shows the window normally (5), the about box's
// as well as the help menu's. The link handlers are a probe that notes how it was started.
TEST_F(Tandemix, LinksOpenWithShowCommandFive) {
  const std::string log = WindowsPath(std::string(TANDEMIX_EXE) + ".links.txt");
  DeleteFileA(log.c_str());
  const std::string probe = Quote(WindowsPath(SHOW_PROBE_EXE)) + " " + Quote(log) + " \"%1\"";
  LinkHandler mail("mailto\\shell\\open\\command", probe);
  LinkHandler web("http\\shell\\open\\command", probe);
  ASSERT_TRUE(mail.Set() && web.Set());
  DeleteSettings();
  ProgramProcess program(Command());
  const HWND main = program.WaitForWindow("TMain");
  ASSERT_NE(main, nullptr);
  const auto logLines = [&] {
    std::ifstream file(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  };
  const struct {
    int command;  // of the main window, or 0 for the about box's link
    int link;
    const char* expected;
  } cases[] = {
      {IDM_HELPONLINE, 0, "5 http://www.quenby.example/tandemix/help.html"},
      {IDM_SUBSCRIBE, 0, "5 mailto:tandemix@quenby.example?subject=Velmora Mailing List: SUBSCRIBE"},
      {0, IDC_ABOUT_EMAIL, "5 mailto:tandemix@quenby.example"},
      {0, IDC_ABOUT_ADDRESS, "5 http://www.quenby.example/tandemix/"},
  };
  size_t seen = 0;
  for (const auto& c : cases) {
    HWND about = nullptr;
    if (c.command) {
      PostMessageA(main, WM_COMMAND, c.command, 0);
    } else {
      PostMessageA(main, WM_COMMAND, IDM_ABOUT, 0);
      about = program.WaitForMessageBox();  // the about box is a dialog too
      ASSERT_NE(about, nullptr);
      const HWND label = ChildById(about, c.link);
      PostMessageA(about, WM_COMMAND, MAKEWPARAM(c.link, STN_CLICKED),
                   reinterpret_cast<LPARAM>(label));
    }
    ASSERT_TRUE(WaitUntil([&] { return logLines().size() > seen; }, 20000)) << c.expected;
    EXPECT_EQ(logLines()[seen], c.expected);
    ++seen;
    if (about) {
      PostMessageA(about, WM_COMMAND, IDOK, 0);
      ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(about); }));
    }
  }
  program.Close(main);
  DeleteFileA(log.c_str());
}

}  // namespace
