// Woofer and Tweeter on the frame: the box picture and the discs' brushes and pens.
#pragma once

#include "boomvis/core/Settings.h"
#include "boomvis/win32/GdiCanvas.h"
#include "boomvis/win32/PictureSurface.h"
#include "boomvis/win32/SpeakerArt.h"
#include "common/win32/Handles.h"

namespace vis {

class WooferArt : public SpeakerArt, private HeldPictures {
 public:
  using SpeakerArt::SpeakerArt;

  bool prepare() override;
  void release() override;
  void paintSpeaker(Side side, HDC dc) override;
  void render(const Spectrum& spectrum) override;
  // The circle's brush and pen made anew in the file's colour; the next change of its disc
  // draws with them.
  void colorChanged(int circle) override;

 private:
  HDC surface(SurfaceId id) override;
  Ink ink(InkId id) override;
  bool makeInk(Circle circle);

  PictureSurface box_;
  win32::Brush brushes_[2];  // woofer, tweeter
  win32::Pen pens_[2];
};

}  // namespace vis
