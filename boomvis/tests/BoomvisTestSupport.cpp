// Windows-side test helpers for boomvis.
#include "boomvis/tests/BoomvisTestSupport.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/testkit/Automation.h"
#include "tools/standin/StandInCommands.h"

namespace boomvis_test {

std::string PluginFile() { return WindowsPath(BOOMVIS_PLUGIN_FILE); }
std::string LeakyPluginFile() { return WindowsPath(BOOMVIS_LEAKY_PLUGIN_FILE); }

namespace {

std::string FreshFolder() {
  static LONG counter = 0;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string path = std::string(temp) + "boomvis-" + std::to_string(GetCurrentProcessId()) +
                           "-" + std::to_string(InterlockedIncrement(&counter));
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

}  // namespace

PluginsFolder::PluginsFolder(const std::string& pluginFile) : path_(FreshFolder()) {
  CopyFileA(pluginFile.c_str(), PluginPath().c_str(), FALSE);
}

EmptyFolder::EmptyFolder() : path_(FreshFolder()) {}
EmptyFolder::~EmptyFolder() { RemoveDirectoryA(path_.c_str()); }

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

namespace {

struct SheetSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindSheet(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<SheetSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == search->processId && IsWindowVisible(window) && ClassName(window) == "#32770" &&
      FindWindowExA(window, nullptr, "SysTabControl32", nullptr)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND WaitForSheet(DWORD processId) {
  SheetSearch search = {processId, nullptr};
  WaitUntil([&] {
    EnumWindows(FindSheet, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  }, 20000);
  return search.found;
}

PluginsFolder::~PluginsFolder() {
  DeleteFileA(IniPath().c_str());
  // The player may still hold the library for a moment after it exits.
  for (int i = 0; i < 50 && !DeleteFileA(PluginPath().c_str()); ++i) Sleep(100);
  RemoveDirectoryA(path_.c_str());
}

void PluginsFolder::WriteIni(const std::string& text) const {
  std::ofstream(IniPath(), std::ios::binary) << text;
}

std::string PluginsFolder::ReadIni() const {
  std::ifstream in(IniPath(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool PluginsFolder::IniExists() const {
  return GetFileAttributesA(IniPath().c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

struct SpeakerSearch {
  DWORD processId;
  const char* className;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectSpeaker(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<SpeakerSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == search->processId && ClassName(window) == search->className) {
    search->found.push_back(window);
  }
  return TRUE;
}

const char* const kClassNames[] = {"Digital", "Analog", "Woofer and Tweeter", "Glow"};

}  // namespace

Player::Player(const PluginsFolder& folder, int module, std::vector<std::string> extraArgs) {
  std::vector<std::string> args = {"--plugins", folder.Path(), "--vis-module",
                                   std::to_string(module)};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  process_ = std::make_unique<StandInProcess>(args);
  if (!process_->Ready() || module < 0 || module > 3) return;
  className_ = kClassNames[module];
  if (!process_->WaitForLog("vis render-first", 60000)) return;
  SpeakerSearch search = {process_->ProcessId(), className_.c_str(), {}};
  WaitUntil([&] {
    search.found.clear();
    EnumWindows(CollectSpeaker, reinterpret_cast<LPARAM>(&search));
    return search.found.size() == 2;
  });
  if (search.found.size() != 2) return;
  const bool firstIsLeft = WindowRectOf(search.found[0]).left < WindowRectOf(search.found[1]).left;
  speakers_[0] = search.found[firstIsLeft ? 0 : 1];
  speakers_[1] = search.found[firstIsLeft ? 1 : 0];
}

void Player::SetSpectrum(uint8_t low0, uint8_t high0, uint8_t low1, uint8_t high1, int split) {
  const WPARAM values = static_cast<WPARAM>(low0) | static_cast<WPARAM>(high0) << 8 |
                        static_cast<WPARAM>(low1) << 16 | static_cast<WPARAM>(high1) << 24;
  SendMessageA(Window(), kStandInSetSpectrum, values, split);
}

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
    if (!there(WindowRectOf(Window()))) {
      SetWindowPos(Window(), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
      return false;
    }
    const RECT left = WindowRectOf(Left());
    const RECT right = WindowRectOf(Right());
    return left.right == x && right.left == x + width && left.top == y && right.top == y &&
           left.bottom == y + height && right.bottom == y + height;
  }, 30000);
}

void ExpectBeside(const Player& player, int width) {
  // The windows follow the player on their own thread, a moment after it moved.
  WaitUntil([&] {
    const RECT host = WindowRectOf(player.Window());
    const RECT left = WindowRectOf(player.Left());
    const RECT right = WindowRectOf(player.Right());
    return left.left == host.left - width && left.right == host.left &&
           right.left == host.right && right.right == host.right + width &&
           left.top == host.top && right.bottom == host.bottom;
  });
  const RECT host = WindowRectOf(player.Window());
  const RECT left = WindowRectOf(player.Left());
  const RECT right = WindowRectOf(player.Right());
  EXPECT_EQ(left.left, host.left - width);
  EXPECT_EQ(left.right, host.left);
  EXPECT_EQ(right.left, host.right);
  EXPECT_EQ(right.right, host.right + width);
  for (const RECT& r : {left, right}) {
    EXPECT_EQ(r.top, host.top);
    EXPECT_EQ(r.bottom, host.bottom);
  }
}

WindowShape::WindowShape(HWND window) : region_(CreateRectRgn(0, 0, 0, 0)) {
  const int kind = GetWindowRgn(window, region_);
  shaped_ = kind == SIMPLEREGION || kind == COMPLEXREGION;
}

WindowShape::~WindowShape() { DeleteObject(region_); }

RECT WindowShape::Box() const {
  RECT box = {};
  GetRgnBox(region_, &box);
  return box;
}

void Click(HWND window, int x, int y) {
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

RECT WindowRectOf(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return r;
}

ScreenShot::ScreenShot(const RECT& area)
    : width_(area.right - area.left), height_(area.bottom - area.top) {
  if (width_ <= 0 || height_ <= 0) {
    width_ = height_ = 0;
    return;
  }
  pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, section);
  BitBlt(memory, 0, 0, width_, height_, screen, area.left, area.top, SRCCOPY);
  GdiFlush();
  std::copy_n(static_cast<uint8_t*>(bits), pixels_.size(), pixels_.begin());
  SelectObject(memory, old);
  DeleteObject(section);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

COLORREF ScreenShot::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return RGB(p[2], p[1], p[0]);
}

bool ScreenShot::Save(const std::string& path) const {
  const int rowBytes = (width_ * 3 + 3) & ~3;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = width_;
  header.biHeight = height_;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = rowBytes * height_;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + header.biSizeImage;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  std::vector<char> row(rowBytes, 0);
  for (int y = height_ - 1; y >= 0; --y) {
    for (int x = 0; x < width_; ++x) {
      const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
      row[x * 3] = static_cast<char>(p[0]);
      row[x * 3 + 1] = static_cast<char>(p[1]);
      row[x * 3 + 2] = static_cast<char>(p[2]);
    }
    out.write(row.data(), rowBytes);
  }
  return static_cast<bool>(out);
}

std::string Hex(COLORREF colour) {
  char text[16];
  std::snprintf(text, sizeof text, "(%d,%d,%d)", GetRValue(colour), GetGValue(colour),
                GetBValue(colour));
  return text;
}

void SaveScreenshot(const Player& player, const std::string& name) {
  const RECT left = WindowRectOf(player.Left());
  const RECT right = WindowRectOf(player.Right());
  SaveScreenshot(RECT{left.left - 10, left.top - 10, right.right + 10, right.bottom + 10}, name);
}

void SaveScreenshot(const RECT& area, const std::string& name) {
  const std::string dir = WindowsPath(BOOMVIS_SCREENSHOTS_DIR);
  CreateDirectoryA(dir.c_str(), nullptr);
  ScreenShot(area).Save(dir + "\\" + name + ".bmp");
}

}  // namespace boomvis_test
