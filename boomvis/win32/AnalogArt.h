// Analog Speakers on the frame: panel and strip surfaces, and the gradient surface showing the
// fade in use, drawn once for each of the four fades at the start.
#pragma once

#include "boomvis/win32/GdiCanvas.h"
#include "boomvis/win32/PictureSurface.h"
#include "boomvis/win32/SpeakerArt.h"

namespace vis {

class AnalogArt : public SpeakerArt, private HeldPictures {
 public:
  using SpeakerArt::SpeakerArt;

  bool prepare() override;
  void release() override;
  void paintSpeaker(Side side, HDC dc) override;
  bool paintResetsBothLevels() const override { return true; }
  void render(const Spectrum& spectrum) override;
  // The fade picture for the current mode, then both windows painted.
  void refresh() override;
  // The next fade, shown at once and saved.
  void leftClick() override;
  // Both pictures of this fade drawn anew from the file's colours.
  void colorChanged(int fade) override;

 private:
  HDC surface(SurfaceId id) override;
  void drawFade(int fade);
  void selectFadePicture();

  PictureSurface panel_;
  PictureSurface strip_;
  // Pictures 0 to 3: the fades' bars; 4 to 7: their strips.
  SharedSurface gradient_;
};

}  // namespace vis
