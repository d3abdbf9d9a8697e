// Woofer and Tweeter: a loudspeaker box with two discs, the woofer following the low bins, the
// tweeter the high ones.
#pragma once

#include "boomvis/core/Canvas.h"
#include "boomvis/core/Settings.h"
#include "boomvis/core/SpeakerState.h"

namespace vis::woofer {

enum Surface : SurfaceId { kBox };
enum Ink : InkId { kWooferInk, kTweeterInk, kBlackInk };

// A circle's centre and its radius at level 1, in base-size pixels.
struct Spot {
  int32_t x, y, radius;
};
Spot spotOf(Circle circle, Side side, bool full);

// The previous level of each circle of each window.
Slot slotOf(Side side, Circle circle);

int32_t radiusAt(float level, int32_t fullRadius);
// The box of a disc of this radius, doubled in double size.
Rect discBox(const Spot& spot, int32_t radius, bool doubleSize);

// One circle: nothing for an unchanged level, the black old disc and then the new one when
// falling, the new one when rising; a radius of 0 draws nothing.
void drawCircle(Canvas& window, Circle circle, Side side, float level, float previous,
                const Geometry& g, bool doubleSize);
// One window's frame: the woofer, then the tweeter, each through the fall-off.
void drawSpeaker(Canvas& window, Side side, float woofer, float tweeter, int32_t fallOff,
                 SpeakerState& state, const Geometry& g, bool doubleSize);
// The box picture, whole in full mode, its top strip on the bar; previous levels untouched.
void paintSpeaker(Canvas& window, const Geometry& g, bool doubleSize);

}  // namespace vis::woofer
