// The narrow drawing surface the speaker modules draw on: block copies and stretches of the
// pictures a module holds, solid fills, the platform's rectangles and ellipses, clipped fills.
#pragma once

#include <cstdint>

namespace vis {

// Right and bottom edges exclusive, as the platform's rectangles.
struct Rect {
  int32_t left, top, right, bottom;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

struct Color {
  uint8_t red, green, blue;
  bool operator==(const Color& o) const {
    return red == o.red && green == o.green && blue == o.blue;
  }
  bool operator!=(const Color& o) const { return !(*this == o); }
};

// Held pictures, brush-and-pen pairs and regions are named by each module's own numbers.
using SurfaceId = int;
using InkId = int;
using RegionId = int;

class Canvas {
 public:
  virtual ~Canvas() = default;
  // A block of a held surface, 1:1, with its top-left corner at (x, y).
  virtual void Copy(int32_t x, int32_t y, int32_t width, int32_t height, SurfaceId from,
                    int32_t fromX, int32_t fromY) = 0;
  // A block of a held surface stretched onto a block of this canvas.
  virtual void Stretch(const Rect& to, SurfaceId from, const Rect& fromBlock) = 0;
  // A solid fill in one colour.
  virtual void Fill(const Rect& area, Color colour) = 0;
  // The platform's rectangle and ellipse with a prepared brush and pen of width 1: the outline
  // lies inside the box.
  virtual void Rectangle(const Rect& box, InkId ink) = 0;
  virtual void Ellipse(const Rect& box, InkId ink) = 0;
  // A solid fill that touches only the pixels inside a held region.
  virtual void ClippedFill(RegionId clip, const Rect& area, Color colour) = 0;
};

}  // namespace vis
