// Analog Speakers' drawing.
#include "boomvis/core/Analog.h"

#include <algorithm>
#include <cstdlib>

#include "boomvis/core/Background.h"
#include "boomvis/core/Settings.h"
#include "boomvis/core/Single.h"

namespace vis::analog {
namespace {

// Colour steps are the component difference divided by these counts, and a band's size is the area
// divided by them; neither division need come out exact.
constexpr int32_t kVerticalBands = 30;
constexpr int32_t kHorizontalBands = 15;

// Holds a stepped component in 0..255 rather than letting it wrap in uint8_t.
uint8_t Component(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Colour of band k: from + k * step, each component on its own.
Color BandColour(Color from, const int step[3], int k) {
  return {Component(from.red + k * step[0]), Component(from.green + k * step[1]),
          Component(from.blue + k * step[2])};
}

// Steps truncated toward zero, as integer division does.
void Steps(Color from, Color to, int bands, int step[3]) {
  // Example: going from 255 to 100 over 30 bands steps by -155 / 30 = -5, so band 29 is 110, not
  // 100.
  step[0] = (to.red - from.red) / bands;
  step[1] = (to.green - from.green) / bands;
  step[2] = (to.blue - from.blue) / bands;
}

// In base size, to's width and height are copied 1:1 from fromBlock's top-left corner, and
// fromBlock's own size is ignored; in double size, fromBlock is stretched onto to.
void Block(Canvas& window, const Rect& to, SurfaceId from, const Rect& fromBlock,
           bool doubleSize) {
  if (doubleSize) {
    window.Stretch(to, from, fromBlock);
  } else {
    window.Copy(to.left, to.top, to.Width(), to.Height(), from, fromBlock.left, fromBlock.top);
  }
}

}  // namespace

void drawVerticalGradient(Canvas& canvas, Color start, Color finish, const Rect& area) {
  int step[3];
  // Arguments are swapped so that band 0, at the top, is the finish colour.
  Steps(finish, start, kVerticalBands, step);
  // A band is a thirtieth of the height; at least a row, so that a low area ends too.
  const int32_t band = std::max(1, area.Height() / kVerticalBands);
  // For a height of 95 a band is 3 rows and k runs 0..31: band 31 holds the last 2 rows, its
  // colour is stepped 31 times and Component holds it in range; a band that starts exactly at the
  // bottom is empty and skipped.
  for (int k = 0; area.top + k * band <= area.bottom; ++k) {
    const Rect rows = {area.left, area.top + k * band, area.right,
                       std::min(area.top + (k + 1) * band, area.bottom)};
    if (rows.top < rows.bottom) canvas.Fill(rows, BandColour(finish, step, k));
  }
}

void drawHorizontalGradient(Canvas& canvas, Color start, Color finish, const Rect& area) {
  int step[3];
  Steps(start, finish, kHorizontalBands, step);
  const int32_t band = std::max(1, area.Width() / kHorizontalBands);
  for (int k = 0; area.left + k * band <= area.right; ++k) {
    const Rect columns = {area.left + k * band, area.top,
                          std::min(area.left + (k + 1) * band, area.right), area.bottom};
    if (columns.left < columns.right) canvas.Fill(columns, BandColour(start, step, k));
  }
}

int barHeight(float level) { return truncatedCount(level, kBarGradientHeight); }
int barLength(float level) { return truncatedCount(level, kStripGradientWidth); }

void drawLevelFull(Canvas& window, float level, float previous, bool doubleSize) {
  const int n = barHeight(level);
  const int p = barHeight(previous);
  if (n == p) return;
  const int d = std::abs(n - p);
  const int top = std::max(n, p);
  // The bar's bottom is window row 106 (212 doubled). Example: n = 40 and p = 25 give d = 15, top
  // = 40 and base rows 66..81.
  const Rect to = doubleSize ? Rect{18, 212 - 2 * top, 18 + 68, 212 - 2 * top + 2 * d}
                             : Rect{9, 106 - top, 9 + 34, 106 - top + d};
  if (n > p) {
    // Gradient row 95 - top lines up with window row 106 - top, which is rows 55..70 in the
    // example.
    Block(window, to, kGradient, {0, 95 - top, 34, 95 - top + d}, doubleSize);
  } else {
    Block(window, to, kPanel, {9, 106 - top, 9 + 34, 106 - top + d}, doubleSize);
  }
}

void drawLevelBar(Canvas& window, Side side, float level, float previous, bool doubleSize) {
  const int n = barLength(level);
  const int p = barLength(previous);
  const int scale = doubleSize ? 2 : 1;
  // Both bars start at the player's side: the right window grows from column 3 rightward, the left
  // window from column 47 leftward.
  const auto column = [side](int j) { return side == Side::Right ? 3 + j : 47 - j; };
  const auto to = [&](int j) {
    return Rect{column(j) * scale, 3 * scale, (column(j) + 1) * scale, 12 * scale};
  };
  // Example: on the right side, p = 7 and n = 10 copy gradient columns 7..9 to window columns
  // 10..12, rows 3..12; at most one of the two loops runs.
  for (int j = p; j < n; ++j) Block(window, to(j), kGradient, {j, 0, j + 1, 9}, doubleSize);
  for (int j = n; j < p; ++j) {
    Block(window, to(j), kStrip, {column(j), 3, column(j) + 1, 12}, doubleSize);
  }
}

void drawLevel(Canvas& window, Side side, float level, float previous, const Geometry& g,
               bool doubleSize) {
  if (g.full()) {
    drawLevelFull(window, level, previous, doubleSize);
  } else {
    drawLevelBar(window, side, level, previous, doubleSize);
  }
}

void paintSpeaker(Canvas& window, const Geometry& g, bool doubleSize, SpeakerState& state) {
  // The previous levels must match the empty bar just painted, or the next frame would draw only
  // the change from a level no longer on screen.
  state.setPrevious(Slot::Left, 0.0f);
  state.setPrevious(Slot::Right, 0.0f);
  copyPanelOrStrip(window, kPanel, kStrip, g, doubleSize);
}

// Any value at or above kFadeCount - 1 wraps to 0.
int nextFade(int fade) { return fade + 1 >= kFadeCount ? 0 : fade + 1; }

}  // namespace vis::analog
