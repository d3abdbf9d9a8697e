// Windows-side test helpers for boomvis: a plug-ins folder of its own with the settings file,
// a stand-in player running one module, its speaker windows, and pixels read off the screen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/standin/StandInProcess.h"

namespace boomvis_test {

// The built vis_boomvis.dll (Windows path).
std::string PluginFile();
// A test build of it that keeps one brush of every start (Windows path).
std::string LeakyPluginFile();

// A fresh folder holding a copy of the plug-in alone (or of another build of it, under the
// plug-in's name); removed with the object.
class PluginsFolder {
 public:
  explicit PluginsFolder(const std::string& pluginFile = PluginFile());
  ~PluginsFolder();
  PluginsFolder(const PluginsFolder&) = delete;
  PluginsFolder& operator=(const PluginsFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string PluginPath() const { return path_ + "\\vis_boomvis.dll"; }
  std::string IniPath() const { return path_ + "\\plugin.ini"; }
  void WriteIni(const std::string& text) const;
  // The file's bytes; empty when it does not exist.
  std::string ReadIni() const;
  bool IniExists() const;

 private:
  std::string path_;
};

// A fresh empty folder; removed with the object.
class EmptyFolder {
 public:
  EmptyFolder();
  ~EmptyFolder();
  EmptyFolder(const EmptyFolder&) = delete;
  EmptyFolder& operator=(const EmptyFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Whether a process of this machine has a module of this file name loaded.
bool HasModule(DWORD processId, const std::string& fileName);

// The first visible property sheet of a process, once it shows; nullptr after 20 s.
HWND WaitForSheet(DWORD processId);

// The stand-in player with one module of the plug-in running, and that module's windows.
class Player {
 public:
  Player(const PluginsFolder& folder, int module, std::vector<std::string> extraArgs = {});

  bool Ready() const { return speakers_[0] && speakers_[1]; }
  StandInProcess& Process() { return *process_; }
  HWND Window() const { return process_->Window(); }
  HWND Left() const { return speakers_[0]; }
  HWND Right() const { return speakers_[1]; }
  const std::string& ClassName() const { return className_; }

  // Every bin below `split` takes the channel's low value, the rest its high value.
  void SetSpectrum(uint8_t low0, uint8_t high0, uint8_t low1, uint8_t high1, int split);
  // Every bin of both channels.
  void SetBins(uint8_t value) { SetSpectrum(value, value, value, value, 576); }
  // Waits until this many more frames have been rendered.
  bool WaitFrames(int frames);
  // Moves and sizes the player's window from this process; waits until both speaker windows
  // have followed.
  bool MovePlayer(int x, int y, int width, int height);

 private:
  std::unique_ptr<StandInProcess> process_;
  std::string className_;
  HWND speakers_[2] = {nullptr, nullptr};
};

RECT WindowRectOf(HWND window);

// Both speaker windows are `width` wide, as high as the player and touch its sides.
void ExpectBeside(const Player& player, int width);

// A window's shape as it was given: its box and the points it holds.
class WindowShape {
 public:
  explicit WindowShape(HWND window);
  ~WindowShape();
  WindowShape(const WindowShape&) = delete;
  WindowShape& operator=(const WindowShape&) = delete;
  bool Shaped() const { return shaped_; }
  RECT Box() const;
  bool Holds(int x, int y) const { return PtInRegion(region_, x, y) != FALSE; }

 private:
  HRGN region_;
  bool shaped_;
};

// A left click on a window, as the mouse gives it.
void Click(HWND window, int x, int y);

// A block of the screen as it shows now.
class ScreenShot {
 public:
  explicit ScreenShot(const RECT& area);
  // A window's pixels: (x, y) in the window's own coordinates.
  explicit ScreenShot(HWND window) : ScreenShot(WindowRectOf(window)) {}
  // (r, g, b) at (x, y) of the block.
  COLORREF At(int x, int y) const;
  int Width() const { return width_; }
  int Height() const { return height_; }
  // As a 24-bit BMP file.
  bool Save(const std::string& path) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;  // top-down rows of blue, green, red, unused
};

std::string Hex(COLORREF colour);

// The player with its speaker windows as the screen shows them, kept as NAME.bmp in the
// build tree's screenshots folder for a person to look at.
void SaveScreenshot(const Player& player, const std::string& name);
// A block of the screen (a window's rectangle, say) kept the same way.
void SaveScreenshot(const RECT& area, const std::string& name);

}  // namespace boomvis_test
