// Glow's shapes and drawing.
#include "boomvis/core/Glow.h"

#include "boomvis/core/Background.h"
#include "boomvis/core/Single.h"

namespace vis::glow {
namespace {

struct Size {
  int32_t x, y, width, height;
};

Size Scaled(Size s, bool doubleSize) {
  const int k = doubleSize ? 2 : 1;
  return {s.x * k, s.y * k, s.width * k, s.height * k};
}

// The difference times level is truncated toward zero: low 0, high 255 and level 0.5 give 127;
// with high below low the product is negative and the result moves from low toward high.
uint8_t Mix(uint8_t low, uint8_t high, float level) {
  const int product = static_cast<int>(Single(static_cast<float>(high - low) * level));
  return static_cast<uint8_t>(low + product);
}

}  // namespace

HalfEllipse halfEllipseRegion(int32_t x, int32_t y, int32_t width, int32_t height, Half half) {
  const Rect ellipse = {x, y, x + 2 * width, y + height};
  const Rect cut = {x, y, x + width, y + height};
  // Left: the ellipse cut to x..x + w is already its left half, in place.
  if (half == Half::Left) return {ellipse, cut, true, 0};
  // Right: the ellipse minus its left half leaves x + w..x + 2w, which is moved left by w into
  // x..x + w.
  return {ellipse, cut, false, -width};
}

Shapes shapesOf(Side side, bool full, bool doubleSize) {
  const Size window = Scaled(full ? Size{0, 0, 51, 116} : Size{0, 0, 20, 15}, doubleSize);
  // In full mode the glow sits 5 pixels inside the 51 by 116 window, and on the bar 2 pixels
  // inside 20 by 15; both scale together.
  const Size glow = Scaled(full ? Size{5, 5, 41, 105} : Size{2, 2, 16, 11}, doubleSize);
  const Half half = side == Side::Left ? Half::Left : Half::Right;
  return {halfEllipseRegion(window.x, window.y, window.width, window.height, half),
          halfEllipseRegion(glow.x, glow.y, glow.width, glow.height, half)};
}

Color blend(Color low, Color high, float level) {
  return {Mix(low.red, high.red, level), Mix(low.green, high.green, level),
          Mix(low.blue, high.blue, level)};
}

void drawLevel(Canvas& window, Side side, float level, Color low, Color high, bool doubleSize) {
  const Rect area = doubleSize ? Rect{0, 0, 102, 232} : Rect{0, 0, 51, 116};
  // The rectangle covers the whole window at either size; the held region alone limits which
  // pixels change.
  window.ClippedFill(side == Side::Left ? kLeftGlow : kRightGlow, area, blend(low, high, level));
}

void paintSpeaker(Canvas& window, Side side, const Geometry& g, bool doubleSize) {
  if (!g.full()) {
    window.Fill({0, 0, g.width, g.height}, {0, 0, 0});
    return;
  }
  copyBackground(window, side == Side::Left ? kLeftPicture : kRightPicture, kPictureWidth,
                 kPanelHeight, g, doubleSize);
}

}  // namespace vis::glow
