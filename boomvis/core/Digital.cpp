// Digital Speakers' drawing.
#include "boomvis/core/Digital.h"

#include "boomvis/core/Background.h"
#include "boomvis/core/Single.h"

namespace vis::digital {
namespace {

// Size of one lamp picture; a lamp box is this size, doubled in double size.
constexpr int32_t kLampWidth = 34;
constexpr int32_t kLampHeight = 10;
// Every cell is redrawn on each call: cells 1..lit in their position's ink and the rest unlit, so
// nothing earlier in the strip shows through.
void DrawCells(Canvas& strip, Side side, int lit) {
  for (int i = 1; i <= kCells; ++i) strip.Rectangle(cellBox(side, i), i <= lit ? cellInk(i) : kUnlitInk);
}

}  // namespace

int lampCount(float level) { return truncatedCount(level, kLamps); }
int cellCount(float level) { return truncatedCount(level, kCells); }

SurfaceId lampPicture(int lamp) {
  // Lamps 1-3 are green, 4-5 yellow and 6-7 red.
  return lamp <= 3 ? kLampGreen : lamp <= 5 ? kLampYellow : kLampRed;
}

Rect lampBox(int lamp, bool doubleSize) {
  if (doubleSize) {
    // Lamps stack upward 14 rows apart, leaving 4 rows between 10-row lamps: lamp 1 spans rows
    // 96..106 and lamp 7 rows 12..22; doubled, lamp 1 spans 192..212.
    const int32_t top = 220 - 28 * lamp;
    return {18, top, 18 + 2 * kLampWidth, top + 2 * kLampHeight};
  }
  const int32_t top = 110 - 14 * lamp;
  return {9, top, 9 + kLampWidth, top + kLampHeight};
}

Ink cellInk(int cell) { return cell <= 3 ? kGreenInk : cell <= 6 ? kYellowInk : kRedInk; }

Rect cellBox(Side side, int cell) {
  // Cells are 5 wide on a pitch of 6 and mirrored: cell 1 is at 45..50 on the left and 3..8 on the
  // right.
  if (side == Side::Left) return {51 - 6 * cell, 3, 56 - 6 * cell, 11};
  return {6 * cell - 3, 3, 6 * cell + 2, 11};
}

void drawLevelFull(Canvas& window, float level, float previous, bool doubleSize) {
  const int n = lampCount(level);
  const int p = lampCount(previous);
  // Lamps above the new count are darkened, then lamps above the old count are lit; at most one
  // loop runs, so unchanged lamps are not redrawn.
  for (int k = n + 1; k <= p; ++k) {
    const Rect box = lampBox(k, doubleSize);
    if (doubleSize) {
      window.Stretch(box, kLampUnlit, {0, 0, kLampWidth, kLampHeight});
    } else {
      window.Copy(box.left, box.top, kLampWidth, kLampHeight, kLampUnlit, 0, 0);
    }
  }
  for (int k = p + 1; k <= n; ++k) {
    const Rect box = lampBox(k, doubleSize);
    if (doubleSize) {
      window.Stretch(box, lampPicture(k), {0, 0, kLampWidth, kLampHeight});
    } else {
      window.Copy(box.left, box.top, kLampWidth, kLampHeight, lampPicture(k), 0, 0);
    }
  }
}

void drawLevelBar(Canvas& strip, Canvas& window, Side side, float level, const Geometry& g,
                  bool doubleSize) {
  // Cells go into the strip at base coordinates; copyBackground then brings the whole strip onto
  // the window, stretched in double size.
  DrawCells(strip, side, cellCount(level));
  copyBackground(window, kStrip, kPictureWidth, kStripHeight, g, doubleSize);
}

void drawLevel(Canvas& strip, Canvas& window, Side side, float level, float previous,
               const Geometry& g, bool doubleSize) {
  if (g.full()) {
    drawLevelFull(window, level, previous, doubleSize);
  } else {
    drawLevelBar(strip, window, side, level, g, doubleSize);
  }
}

void paintSpeaker(Canvas& strip, Canvas& window, Side side, const Geometry& g, bool doubleSize,
                  SpeakerState& state) {
  // Eight unlit cells, drawn into the strip that is laid under the window below.
  if (!g.full()) DrawCells(strip, side, 0);
  state.setPrevious(Slot::Left, 0.0f);
  state.setPrevious(Slot::Right, 0.0f);
  copyPanelOrStrip(window, kPanel, kStrip, g, doubleSize);
}

}  // namespace vis::digital
