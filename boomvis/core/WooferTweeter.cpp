// Woofer and Tweeter's drawing.
#include "boomvis/core/WooferTweeter.h"

#include "boomvis/core/Background.h"
#include "boomvis/core/LevelMeter.h"
#include "boomvis/core/Single.h"

namespace vis::woofer {

// In full mode both windows use the same spots. On the bar only x differs: the left window puts
// the woofer at 38 and the tweeter at 13, and the right window swaps them. Both bar circles sit at
// y 7 with radius 5.
Spot spotOf(Circle circle, Side side, bool full) {
  if (full) return circle == Circle::Woofer ? Spot{26, 87, 20} : Spot{25, 31, 15};
  // On the bar the woofer sits on the player's side of each window.
  const int32_t playerSide = side == Side::Left ? 38 : 13;
  const int32_t outerSide = side == Side::Left ? 13 : 38;
  return {circle == Circle::Woofer ? playerSide : outerSide, 7, 5};
}

// Woofers use slots 0 and 1 and tweeters use 2 and 3, matching SpeakerState's four slots.
Slot slotOf(Side side, Circle circle) {
  if (circle == Circle::Woofer) return side == Side::Left ? Slot::Left : Slot::Right;
  return side == Side::Left ? Slot::LeftTweeter : Slot::RightTweeter;
}

// The product is truncated toward zero. For example, level 0.5 at radius 15 gives 7.5, which
// becomes 7. Any level below 1/radius gives 0.
int32_t radiusAt(float level, int32_t fullRadius) {
  return static_cast<int32_t>(Single(static_cast<float>(fullRadius) * level));
}

// Doubling the finished box doubles both the centre and the radius. Spot (26,87) with radius 20
// gives box 6,67,46,107, which doubles to 12,134,92,214.
Rect discBox(const Spot& spot, int32_t radius, bool doubleSize) {
  const Rect box = {spot.x - radius, spot.y - radius, spot.x + radius, spot.y + radius};
  if (!doubleSize) return box;
  return {2 * box.left, 2 * box.top, 2 * box.right, 2 * box.bottom};
}

void drawCircle(Canvas& window, Circle circle, Side side, float level, float previous,
                const Geometry& g, bool doubleSize) {
  // Only an exactly equal level skips the frame, leaving the disc as it was drawn.
  if (level == previous) return;
  const Spot spot = spotOf(circle, side, g.full());
  const Ink ink = circle == Circle::Woofer ? kWooferInk : kTweeterInk;
  const int32_t now = radiusAt(level, spot.radius);
  // A smaller disc would leave a ring of the old one, so the old radius is painted black first. A
  // rising disc simply covers the smaller one.
  if (level < previous) {
    const int32_t before = radiusAt(previous, spot.radius);
    if (before > 0) window.Ellipse(discBox(spot, before, doubleSize), kBlackInk);
  }
  if (now > 0) window.Ellipse(discBox(spot, now, doubleSize), ink);
}

// The previous level is read before the fall-off and stored after drawing, so the next frame
// compares with the level actually drawn. levels is indexed by Circle's value.
void drawSpeaker(Canvas& window, Side side, float woofer, float tweeter, int32_t fallOff,
                 SpeakerState& state, const Geometry& g, bool doubleSize) {
  const float levels[2] = {woofer, tweeter};
  for (Circle circle : {Circle::Woofer, Circle::Tweeter}) {
    const Slot slot = slotOf(side, circle);
    const float previous = state.previous(slot);
    const float level = applyFallOff(levels[static_cast<int>(circle)], previous, fallOff);
    drawCircle(window, circle, side, level, previous, g, doubleSize);
    state.setPrevious(slot, level);
  }
}

// The picture height depends on the mode: the whole panel in full mode, the strip on the bar.
void paintSpeaker(Canvas& window, const Geometry& g, bool doubleSize) {
  copyBackground(window, kBox, kPictureWidth, g.full() ? kPanelHeight : kStripHeight, g, doubleSize);
}

}  // namespace vis::woofer
