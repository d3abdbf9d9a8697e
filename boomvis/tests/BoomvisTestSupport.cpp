// Windows-side test helpers for boomvis.
#include "boomvis/tests/BoomvisTestSupport.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <stdexcept>

#include "tools/standin/StandInCommands.h"
#include "tools/testkit/Paths.h"

namespace boomvis_test {

std::string PluginFile() { return WindowsPath(BOOMVIS_PLUGIN_FILE); }
std::string LeakyPluginFile() { return WindowsPath(BOOMVIS_LEAKY_PLUGIN_FILE); }

// The copy may overwrite an existing file. A failed copy throws, so no test can run against a
// folder without the plug-in.
PluginsFolder::PluginsFolder(const std::string& pluginFile) {
  if (!CopyFileA(pluginFile.c_str(), PluginPath().c_str(), FALSE)) {
    throw std::runtime_error("cannot copy " + pluginFile);
  }
}

// This returns false when the process cannot be opened for query and read access. At most 1024
// handles are examined. The count is capped because `needed` reports every module even if the
// buffer was too small. Names are compared case-insensitively, and the loop stops at the first
// match.
bool HasModule(DWORD processId, const std::string& fileName) {
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process) return false;
  HMODULE modules[1024];
  DWORD needed = 0;
  bool found = false;
  if (EnumProcessModules(process, modules, sizeof modules, &needed)) {
    const DWORD count = std::min<DWORD>(needed / sizeof(HMODULE), 1024);
    for (DWORD i = 0; i < count && !found; ++i) {
      char name[MAX_PATH] = {};
      found = GetModuleBaseNameA(process, modules[i], name, sizeof name) &&
              lstrcmpiA(name, fileName.c_str()) == 0;
    }
  }
  CloseHandle(process);
  return found;
}

// A property sheet is recognised as a visible dialog-class window with a tab control child. The
// first match is taken, and polling gives up after 20000 ms.
HWND WaitForSheet(DWORD processId) {
  HWND found = nullptr;
  WaitUntil([&] {
    const std::vector<HWND> sheets = ProcessWindows(processId, [](HWND window) {
      return IsWindowVisible(window) && ClassName(window) == "#32770" &&
             FindWindowExA(window, nullptr, "SysTabControl32", nullptr) != nullptr;
    });
    found = sheets.empty() ? nullptr : sheets.front();
    return found != nullptr;
  }, 20000);
  return found;
}

namespace {

// These are indexed by module number 0 to 3 and used as the class name of that module's speaker
// windows.
const char* const kClassNames[] = {"Digital", "Analog", "Woofer and Tweeter", "Glow"};

}  // namespace

// Ready() stays false whenever this returns early. That happens if the process is not ready, the
// module is outside 0 to 3, the first-render log line is missing after 60 s, or exactly two
// windows of the class never appear. The range check comes before kClassNames is indexed.
Player::Player(const PluginsFolder& folder, int module, std::vector<std::string> extraArgs) {
  std::vector<std::string> args = {"--plugins", folder.Path(), "--vis-module",
                                   std::to_string(module)};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  process_ = std::make_unique<StandInProcess>(args);
  if (!process_->Ready() || module < 0 || module > 3) return;
  className_ = kClassNames[module];
  if (!process_->WaitForLog("vis render-first", 60000)) return;
  std::vector<HWND> found;
  WaitUntil([&] {
    found = ProcessWindows(process_->ProcessId(),
                           [&](HWND window) { return ::ClassName(window) == className_; });
    return found.size() == 2;
  });
  if (found.size() != 2) return;
  // The windows are ordered by their left edges so that speakers_[0] is always the one further
  // left.
  const bool firstIsLeft = WindowRect(found[0]).left < WindowRect(found[1]).left;
  speakers_[0] = found[firstIsLeft ? 0 : 1];
  speakers_[1] = found[firstIsLeft ? 1 : 0];
}

// The four bytes are packed into WPARAM as low0 in bits 0 to 7, high0 in 8 to 15, low1 in 16 to 23
// and high1 in 24 to 31; split travels as LPARAM. For example, (20, 20, 200, 200) packs to
// 0xC8C81414.
void Player::SetSpectrum(uint8_t low0, uint8_t high0, uint8_t low1, uint8_t high1, int split) {
  const WPARAM values = static_cast<WPARAM>(low0) | static_cast<WPARAM>(high0) << 8 |
                        static_cast<WPARAM>(low1) << 16 | static_cast<WPARAM>(high1) << 24;
  SendMessageA(Window(), kStandInSetSpectrum, values, split);
}

// The frame counter is read once first, so the wait is relative: it waits for `frames` more frames
// than at the call, giving up after 60 s.
bool Player::WaitFrames(int frames) {
  const LRESULT start = SendMessageA(Window(), kStandInFramesRendered, 0, 0);
  return WaitUntil([&] {
    return SendMessageA(Window(), kStandInFramesRendered, 0, 0) >= start + frames;
  }, 60000);
}

bool Player::MovePlayer(int x, int y, int width, int height) {
  const RECT wanted = {x, y, x + width, y + height};
  const auto there = [&](const RECT& r) { return EqualRect(&r, &wanted) != FALSE; };
  SetWindowPos(Window(), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  return WaitUntil([&] {
    // A move asked from another process can be overtaken by one of the player's own (a
    // window manager's, on a display that has one): it is asked for again until it holds.
    if (!there(WindowRect(Window()))) {
      SetWindowPos(Window(), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
      return false;
    }
    const RECT left = WindowRect(Left());
    const RECT right = WindowRect(Right());
    // Success needs the exact rectangle and both speakers flush against the player's sides with
    // its top and bottom.
    return left.right == x && right.left == x + width && left.top == y && right.top == y &&
           left.bottom == y + height && right.bottom == y + height;
  }, 30000);
}

// The outcome of the wait is ignored. After a timeout the checks below still run and report which
// edge differs.
void ExpectBeside(const Player& player, int width) {
  // The windows follow the player on their own thread, a moment after it moved.
  WaitUntil([&] {
    const RECT host = WindowRect(player.Window());
    const RECT left = WindowRect(player.Left());
    const RECT right = WindowRect(player.Right());
    return left.left == host.left - width && left.right == host.left &&
           right.left == host.right && right.right == host.right + width &&
           left.top == host.top && right.bottom == host.bottom;
  });
  const RECT host = WindowRect(player.Window());
  const RECT left = WindowRect(player.Left());
  const RECT right = WindowRect(player.Right());
  EXPECT_EQ(left.left, host.left - width);
  EXPECT_EQ(left.right, host.left);
  EXPECT_EQ(right.left, host.right);
  EXPECT_EQ(right.right, host.right + width);
  for (const RECT& r : {left, right}) {
    EXPECT_EQ(r.top, host.top);
    EXPECT_EQ(r.bottom, host.bottom);
  }
}

// An empty region is created for GetWindowRgn to fill. A null region or an error counts as
// unshaped.
WindowShape::WindowShape(HWND window) : region_(CreateRectRgn(0, 0, 0, 0)) {
  const int kind = GetWindowRgn(window, region_);
  shaped_ = kind == SIMPLEREGION || kind == COMPLEXREGION;
}

// Copying is deleted, so this is the single owner and the region is deleted exactly once.
WindowShape::~WindowShape() { DeleteObject(region_); }

RECT WindowShape::Box() const {
  RECT box = {};
  GetRgnBox(region_, &box);
  return box;
}

// The down and up messages are posted in that order, so this returns before the window handles
// them.
void Click(HWND window, int x, int y) {
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// The capture spans from the left speaker's left edge to the right speaker's right edge, with a
// 10-pixel margin on every side.
void SaveScreenshot(const Player& player, const std::string& name) {
  const RECT left = WindowRect(player.Left());
  const RECT right = WindowRect(player.Right());
  ::SaveScreenshot(RECT{left.left - 10, left.top - 10, right.right + 10, right.bottom + 10}, name);
}

}  // namespace boomvis_test
