// Windows-side test helpers for boomvis: a plug-ins folder of its own with the settings file,
// a stand-in player running one module, and its speaker windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/standin/StandInProcess.h"
#include "tools/testkit/ScratchFolder.h"
#include "tools/testkit/ScreenCapture.h"
#include "tools/testkit/Wait.h"
#include "tools/testkit/WindowQuery.h"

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

  const std::string& Path() const { return folder_.Path(); }
  std::string PluginPath() const { return folder_.PathOf("vis_boomvis.dll"); }
  std::string IniPath() const { return folder_.PathOf("plugin.ini"); }
  void WriteIni(const std::string& text) const { folder_.AddFile("plugin.ini", text); }
  // The file's bytes; empty when it does not exist.
  std::string ReadIni() const { return folder_.FileText("plugin.ini"); }
  bool IniExists() const { return folder_.Holds("plugin.ini"); }

 private:
  ScratchFolder folder_{"boomvis"};
};

// A fresh empty folder; removed with the object.
class EmptyFolder : public ScratchFolder {
 public:
  EmptyFolder() : ScratchFolder("boomvis-empty") {}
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

// A left click on a window, posted as the mouse gives it.
void Click(HWND window, int x, int y);

// The player with its speaker windows as the screen shows them, kept as NAME.bmp in the
// build tree's screenshots folder for a person to look at.
void SaveScreenshot(const Player& player, const std::string& name);

}  // namespace boomvis_test
