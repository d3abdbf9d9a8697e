// A held picture laid under a whole speaker window: 1:1 at base size, stretched in double size.
#pragma once

#include "boomvis/core/Canvas.h"
#include "boomvis/core/SpeakerState.h"

namespace vis {

// Every window picture is 51 wide: 116 high for the full body, 14 for the bar.
constexpr int32_t kPictureWidth = 51;
constexpr int32_t kPanelHeight = 116;
constexpr int32_t kStripHeight = 14;

// The picture block (0, 0, width, height) of `from` covers the window's speakerWidth by
// speakerHeight pixels.
inline void copyBackground(Canvas& window, SurfaceId from, int32_t width, int32_t height,
                           const Geometry& g, bool doubleSize) {
  if (doubleSize) {
    window.Stretch({0, 0, g.width, g.height}, from, {0, 0, width, height});
  } else {
    window.Copy(0, 0, g.width, g.height, from, 0, 0);
  }
}

// The panel in full mode, the strip on the bar.
inline void copyPanelOrStrip(Canvas& window, SurfaceId panel, SurfaceId strip, const Geometry& g,
                             bool doubleSize) {
  if (g.full()) {
    copyBackground(window, panel, kPictureWidth, kPanelHeight, g, doubleSize);
  } else {
    copyBackground(window, strip, kPictureWidth, kStripHeight, g, doubleSize);
  }
}

}  // namespace vis
