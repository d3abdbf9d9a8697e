// A held picture laid under a whole speaker window: 1:1 at base size, stretched in double size.
#pragma once

#include "vis/core/Canvas.h"
#include "vis/core/SpeakerState.h"

namespace vis {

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

}  // namespace vis
