// The speaker-window frame that all four modules share, each with its own state and
// parameters: the window pair glued to the player's sides, the hook that keeps them there,
// the popup menu, key forwarding, start and stop, the failure boxes and the settings file.
#pragma once

#include <windows.h>

#include <atomic>
#include <optional>

#include "common/win32/BaseWindow.h"
#include "host/PluginRecords.h"
#include "boomvis/core/Geometry.h"
#include "boomvis/core/Modules.h"
#include "boomvis/core/Settings.h"
#include "boomvis/core/SpeakerState.h"
#include "boomvis/win32/IniSettingsStore.h"

namespace vis {

class SpeakerArt;

class SpeakerFrame {
 public:
  SpeakerFrame(ModuleKind kind, host::VisModule& record, HOOKPROC hookProc);
  SpeakerFrame(const SpeakerFrame&) = delete;
  SpeakerFrame& operator=(const SpeakerFrame&) = delete;

  void attach(SpeakerArt& art) { art_ = &art; }

  // The record's entries.
  void configure();
  int initialize();
  int render();
  void shutdown();

  // The hook procedure's body for this module; runs on the player's thread.
  LRESULT hostMoveHook(int code, WPARAM wParam, LPARAM lParam);

  // What the modules' drawing and the settings sheet use.
  const ModuleTraits& traits() const { return traits_; }
  host::VisModule& record() { return record_; }
  bool running() const { return running_.load(); }
  HWND hostWindow() const { return hostWindow_.load(); }
  HWND window(Side side) const { return windows_[static_cast<int>(side)].load(); }
  SpeakerState& state() { return state_; }
  Geometry geometry() const { return state_.geometry(); }
  bool doubleSize() const { return isDoubleSize(traits_.kind, state_.geometry().width); }
  ModuleSettings& settings() { return settings_; }
  IniSettingsStore settingsFile() const;
  void loadSettings();
  void saveSettings();
  HINSTANCE moduleHandle() const { return record_.moduleHandle; }
  // Whether the drawing resources exist: a paint or a change may come while they are being
  // made or after they were released.
  bool drawingReady() const { return drawingReady_.load(); }
  // The module's drawing, which the settings sheet refreshes (a fade chosen) and tells of a
  // colour written to the file (colorChanged), while the module runs.
  SpeakerArt& art() { return *art_; }
  // The open modeless settings sheet, or none; read on any thread.
  std::atomic<HWND> settingsSheet{nullptr};

  // What the settings sheet needs of the frame. The modeless sheet lives on the module's own
  // thread (the one that owns the speaker windows and calls render), so that its changes never
  // race a frame and shutdown can close it.
  bool onModuleThread() const;
  // Asks the module's thread to open or raise the sheet; false when no window is there to ask.
  bool requestSettingsSheet();
  // A change made on a sheet that the drawing must follow while the module runs: the fade
  // picture and both windows redone (Refresh), or one fade's pictures or one circle's brush and
  // pen made anew (Color, with its index). Carried out at once on the module's thread, else
  // posted there.
  enum class SheetChange : int { Refresh, Color };
  void sheetChanged(SheetChange change, int which = 0);

 private:
  // One of the two speaker windows: its messages go to the frame with the window's side.
  class SpeakerWindow final : public win32::BaseWindow {
   public:
    SpeakerWindow(SpeakerFrame& frame, Side side) : frame_(frame), side_(side) {}
    HWND create(const char* className, Point at, int width, int height, HWND owner,
                HINSTANCE instance);
    using BaseWindow::Detach;

   private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PaintContent(HDC dc, const RECT& area) override;

    SpeakerFrame& frame_;
    Side side_;
  };

  // The frame's answer to a speaker window's message; nothing for the window's default.
  std::optional<LRESULT> onMessage(HWND window, Side side, UINT message, WPARAM wParam,
                                   LPARAM lParam);
  void paintContent(Side side, HDC dc);
  // On the player's thread: the windows moved and sized beside the player, and the module's
  // thread told of the new size. No drawing: every GDI object of the module belongs to the
  // module's thread.
  void followHost();
  // On the module's thread: the new size taken, the pictures and shapes made to fit, and both
  // windows painted.
  void onGeometryChanged(int32_t width, int32_t height);
  void onCommand(HWND window, UINT command);
  void onRightButton(HWND window, LPARAM lParam);
  void showAbout();
  void applySheetChange(SheetChange change, int which);
  HWND anyWindow() const;

  bool createWindows();
  bool installHook();
  void showAndRaise();
  int fail(const char* text);
  void tearDown(bool quietly);
  SpeakerLayout currentLayout() const;

  const ModuleTraits& traits_;
  host::VisModule& record_;
  HOOKPROC hookProc_;
  SpeakerArt* art_ = nullptr;
  SpeakerWindow slots_[2];

  std::atomic<bool> running_{false};
  std::atomic<bool> drawingReady_{false};
  std::atomic<HWND> hostWindow_{nullptr};
  std::atomic<HWND> windows_[2] = {};
  std::atomic<HHOOK> hook_{nullptr};
  bool classRegistered_ = false;
  SpeakerState state_;
  ModuleSettings settings_;
};

}  // namespace vis
