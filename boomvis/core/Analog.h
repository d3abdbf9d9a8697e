// Analog Speakers: a bar filled with a colour fade, vertical in full mode, horizontal on the bar.
#pragma once

#include "boomvis/core/Canvas.h"
#include "boomvis/core/SpeakerState.h"

namespace vis::analog {

enum Surface : SurfaceId { kPanel, kStrip, kGradient };

constexpr int32_t kBarGradientWidth = 35;
constexpr int32_t kBarGradientHeight = 95;
constexpr int32_t kStripGradientWidth = 47;
constexpr int32_t kStripGradientHeight = 9;

// The fade from the finish colour at the top to the start colour at the bottom, in bands of a
// thirtieth of the height; and from the start colour at the left to the finish colour at the
// right in fifteenths of the width. Components beyond 0..255 are held at the nearer end.
void drawVerticalGradient(Canvas& canvas, Color start, Color finish, const Rect& area);
void drawHorizontalGradient(Canvas& canvas, Color start, Color finish, const Rect& area);

int barHeight(float level);  // 0..95 in full mode
int barLength(float level);  // 0..47 in bar mode

// Full mode: only the rows between the previous and the new height, from the gradient (rising)
// or from the panel's unlit well (falling).
void drawLevelFull(Canvas& window, float level, float previous, bool doubleSize);
// Bar mode: column by column, mirrored in the left window.
void drawLevelBar(Canvas& window, Side side, float level, float previous, bool doubleSize);
void drawLevel(Canvas& window, Side side, float level, float previous, const Geometry& g,
               bool doubleSize);
// The bare panel or strip; the next frame draws the bar from the bottom again.
void paintSpeaker(Canvas& window, const Geometry& g, bool doubleSize, SpeakerState& state);

// A click's next fade: 3 is followed by 0.
int nextFade(int fade);

}  // namespace vis::analog
