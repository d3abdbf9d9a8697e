// What each module draws on the shared speaker-window frame.
#pragma once

#include <windows.h>

#include "vis/core/Geometry.h"
#include "vis/core/LevelMeter.h"

namespace vis {

class SpeakerFrame;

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
  // After the player's window moved or changed size; the windows have followed already.
  // By default both windows are painted anew.
  virtual void refresh();
  // Glow only: the window shapes, made before the hook is installed and anew in refresh.
  virtual void shapeWindows() {}
  // A left click on either window, after the player was brought forward.
  virtual void leftClick() {}
  // A colour the settings sheet has just written to the file: a fade (Analog) or a circle
  // (Woofer and Tweeter); called only while the module runs.
  virtual void colorChanged(int /*which*/) {}

 protected:
  // Paints one window on its own surface, fetched and given back here.
  void paintWindow(Side side);

  SpeakerFrame& frame_;
};

}  // namespace vis
