// Glow: each window shaped as half an ellipse, its flat side against the player, filled with
// a colour between the low and the high colour by the level.
#pragma once

#include "boomvis/core/Canvas.h"
#include "boomvis/core/SpeakerState.h"

namespace vis::glow {

enum Surface : SurfaceId { kLeftPicture, kRightPicture };
enum Region : RegionId { kLeftGlow, kRightGlow };

enum class Half { Left, Right };

// A half ellipse as the platform builds it: the ellipse in `ellipse`, combined with the
// rectangle `cut` (kept: the intersection; else the ellipse minus the rectangle), then moved
// right by `shiftX`.
struct HalfEllipse {
  Rect ellipse;
  Rect cut;
  bool intersect;
  int32_t shiftX;
  bool operator==(const HalfEllipse& o) const {
    return ellipse == o.ellipse && cut == o.cut && intersect == o.intersect && shiftX == o.shiftX;
  }
};

// The left or right half of the ellipse in the box (x, y) to (x + 2w, y + h); both halves lie
// within x to x + w.
HalfEllipse halfEllipseRegion(int32_t x, int32_t y, int32_t width, int32_t height, Half half);

// A window's shape and its glow region for the current mode and size: the left window takes
// left halves, the right window right halves, so the flat side touches the player.
struct Shapes {
  HalfEllipse window, glow;
};
Shapes shapesOf(Side side, bool full, bool doubleSize);

// low + (high - low) * level per component, the product truncated toward zero.
Color blend(Color low, Color high, float level);

// One frame: a single fill of the glow region.
void drawLevel(Canvas& window, Side side, float level, Color low, Color high, bool doubleSize);
// The frame picture in full mode, black on the bar.
void paintSpeaker(Canvas& window, Side side, const Geometry& g, bool doubleSize);

}  // namespace vis::glow
