// Digital Speakers: a column of seven picture lamps in full mode, a row of eight coloured
// cells in bar mode.
#pragma once

#include "boomvis/core/Canvas.h"
#include "boomvis/core/SpeakerState.h"

namespace vis::digital {

enum Surface : SurfaceId { kPanel, kStrip, kLampGreen, kLampYellow, kLampRed, kLampUnlit };
enum Ink : InkId { kUnlitInk, kGreenInk, kYellowInk, kRedInk };

constexpr int kLamps = 7;
constexpr int kCells = 8;
constexpr Color kInkColors[4] = {{64, 64, 64}, {0, 160, 0}, {200, 200, 0}, {160, 0, 0}};

int lampCount(float level);
int cellCount(float level);
SurfaceId lampPicture(int lamp);  // lamp 1 is the lowest
Rect lampBox(int lamp, bool doubleSize);
Ink cellInk(int cell);           // the colour of a lit cell, cell 1 next to the player
Rect cellBox(Side side, int cell);

// Full mode: only the lamps between the previous and the new count change.
void drawLevelFull(Canvas& window, float level, float previous, bool doubleSize);
// Bar mode: all eight cells redrawn into the strip, the strip copied onto the window.
void drawLevelBar(Canvas& strip, Canvas& window, Side side, float level, const Geometry& g,
                  bool doubleSize);
void drawLevel(Canvas& strip, Canvas& window, Side side, float level, float previous,
               const Geometry& g, bool doubleSize);
// The bare panel or the strip of unlit cells; the next frame lights every lamp from the bottom.
void paintSpeaker(Canvas& strip, Canvas& window, Side side, const Geometry& g, bool doubleSize,
                  SpeakerState& state);

}  // namespace vis::digital
