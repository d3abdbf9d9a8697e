// Digital Speakers on the frame: panel, strip and lamp surfaces, the cells' brushes and pens.
// Each lamp picture keeps a surface of its own: selecting a picture into a surface costs about
// 200 us under Wine, several times a whole frame's copies.
#pragma once

#include <optional>

#include "boomvis/win32/GdiCanvas.h"
#include "boomvis/win32/PictureSurface.h"
#include "boomvis/win32/SpeakerArt.h"
#include "common/win32/Handles.h"

namespace vis {

class DigitalArt : public SpeakerArt, private HeldPictures {
 public:
  using SpeakerArt::SpeakerArt;

  bool prepare() override;
  void release() override;
  void paintSpeaker(Side side, HDC dc) override;
  bool paintResetsBothLevels() const override { return true; }
  void render(const Spectrum& spectrum) override;

 private:
  HDC surface(SurfaceId id) override;
  Ink ink(InkId id) override;

  PictureSurface panel_;
  PictureSurface strip_;
  PictureSurface lamps_[4];  // in the order of the core's lamp surfaces, green first
  win32::Brush brushes_[4];
  win32::Pen pens_[4];
  // The strip surface's own brush and pen, put back before the cells' are deleted.
  std::optional<win32::Selection> stripBrush_, stripPen_;
};

}  // namespace vis
