// Glow on the frame: the two frame pictures, the windows' half-ellipse shapes and the glow
// regions inside them.
#pragma once

#include "boomvis/win32/GdiCanvas.h"
#include "boomvis/win32/PictureSurface.h"
#include "boomvis/win32/SpeakerArt.h"
#include "common/win32/Handles.h"

namespace vis {

class GlowArt : public SpeakerArt, private HeldPictures {
 public:
  using SpeakerArt::SpeakerArt;

  // Loads the pictures; Glow's start has no step here that can fail.
  bool prepare() override;
  void release() override;
  void paintSpeaker(Side side, HDC dc) override;
  void render(const Spectrum& spectrum) override;
  // Shaped anew, then painted.
  void refresh() override;
  void shapeWindows() override;

 private:
  HDC surface(SurfaceId id) override;
  HRGN region(RegionId id) override;

  PictureSurface pictures_[2];  // left, right
  win32::Region glowRegions_[2];
};

}  // namespace vis
