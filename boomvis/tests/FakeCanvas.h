// A canvas that records what is drawn on it, for checking the drawing decisions natively.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "boomvis/core/Canvas.h"

namespace vis {
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
inline std::ostream& operator<<(std::ostream& out, const Color& c) {
  return out << "rgb(" << int(c.red) << "," << int(c.green) << "," << int(c.blue) << ")";
}
}  // namespace vis

namespace vis_test {

struct Op {
  enum Kind { Copy, Stretch, Fill, Rectangle, Ellipse, ClippedFill } kind;
  vis::Rect to;             // the block of this canvas that is drawn
  int source = -1;          // surface, ink or region
  vis::Rect from = {};      // Copy and Stretch: the source block
  vis::Color colour = {};   // Fill and ClippedFill
};

class FakeCanvas : public vis::Canvas {
 public:
  void Copy(int32_t x, int32_t y, int32_t width, int32_t height, vis::SurfaceId from,
            int32_t fromX, int32_t fromY) override {
    ops.push_back({Op::Copy, {x, y, x + width, y + height}, from,
                   {fromX, fromY, fromX + width, fromY + height}});
  }
  void Stretch(const vis::Rect& to, vis::SurfaceId from, const vis::Rect& fromBlock) override {
    ops.push_back({Op::Stretch, to, from, fromBlock});
  }
  void Fill(const vis::Rect& area, vis::Color colour) override {
    ops.push_back({Op::Fill, area, -1, {}, colour});
  }
  void Rectangle(const vis::Rect& box, vis::InkId ink) override {
    ops.push_back({Op::Rectangle, box, ink});
  }
  void Ellipse(const vis::Rect& box, vis::InkId ink) override {
    ops.push_back({Op::Ellipse, box, ink});
  }
  void ClippedFill(vis::RegionId clip, const vis::Rect& area, vis::Color colour) override {
    ops.push_back({Op::ClippedFill, area, clip, {}, colour});
  }

  // Pixels written by every recorded operation (clipped fills count their whole area).
  long PixelsWritten() const {
    long n = 0;
    for (const Op& op : ops) n += static_cast<long>(op.to.Width()) * op.to.Height();
    return n;
  }

  std::vector<Op> ops;
};

inline bool operator==(const Op& a, const Op& b) {
  return a.kind == b.kind && a.to == b.to && a.source == b.source && a.from == b.from &&
         a.colour == b.colour;
}

inline std::ostream& operator<<(std::ostream& out, const Op& op) {
  static const char* names[] = {"Copy", "Stretch", "Fill", "Rectangle", "Ellipse", "ClippedFill"};
  out << names[op.kind] << " " << op.to << " src " << op.source << " from " << op.from;
  if (op.kind == Op::Fill || op.kind == Op::ClippedFill) out << " " << op.colour;
  return out;
}

}  // namespace vis_test
