// What each module draws on the shared speaker-window frame.
#pragma once

#include <windows.h>

#include "boomvis/core/Geometry.h"
#include "boomvis/core/LevelMeter.h"
#include "boomvis/win32/GdiCanvas.h"
#include "common/win32/Handles.h"

namespace vis {

class SpeakerFrame;
HWND windowOf(const SpeakerFrame& frame, Side side);

class SpeakerArt {
 public:
  // Attaches itself to the module's frame for the life of the library.
  explicit SpeakerArt(SpeakerFrame& frame);
  virtual ~SpeakerArt() = default;
  SpeakerArt(const SpeakerArt&) = delete;
  SpeakerArt& operator=(const SpeakerArt&) = delete;

  // initialize's step 4: false when the drawing resources cannot be made.
  virtual bool prepare() = 0;
  // shutdown's step 4, also after a failed initialize.
  virtual void release() = 0;
  // The window's picture at rest, on the window's paint surface.
  virtual void paintSpeaker(Side side, HDC dc) = 0;
  // One frame from the player's fresh spectrum.
  virtual void render(const Spectrum& spectrum) = 0;
  // On the module's thread, after the player's window moved or changed size (the windows have
  // followed already) or a sheet changed what is shown. By default both windows are painted
  // anew.
  virtual void refresh();
  // Whether painting a window starts both windows' levels from nothing (Digital, Analog).
  virtual bool paintResetsBothLevels() const { return false; }
  // Paints one window on its own surface, fetched and given back here.
  void paintWindow(Side side);
  // Glow only: the window shapes, made before the hook is installed and anew in refresh.
  virtual void shapeWindows() {}
  // A left click on either window, after the player was brought forward.
  virtual void leftClick() {}
  // A colour the settings sheet has just written to the file: a fade (Analog) or a circle
  // (Woofer and Tweeter); called only while the module runs.
  virtual void colorChanged(int /*which*/) {}

 protected:
  // Draws on a window's own surface with the module's held pictures; nothing when the window
  // has gone (its surface would be the whole screen's).
  template <typename Draw>
  void drawOnWindow(Side side, HeldPictures& held, Draw&& draw) {
    const HWND window = windowOf(frame_, side);
    if (!window) return;
    const win32::WindowDc dc(window);
    if (!dc) return;
    GdiCanvas canvas(dc.get(), held);
    draw(canvas);
  }

  SpeakerFrame& frame_;
};

}  // namespace vis
