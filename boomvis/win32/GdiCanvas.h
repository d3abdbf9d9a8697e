// The drawing surface of the modules over GDI: a window's or a memory surface's device context,
// with the pictures, brush-and-pen pairs and regions that a module holds.
#pragma once

#include <windows.h>

#include "boomvis/core/Canvas.h"

namespace vis {

struct Ink {
  HBRUSH brush;
  HPEN pen;
};

// What a module holds for drawing, looked up by its own numbers.
class HeldPictures {
 public:
  virtual ~HeldPictures() = default;
  // The memory surface that shows this picture (selecting it there when it shares a surface).
  virtual HDC surface(SurfaceId id) = 0;
  virtual Ink ink(InkId) { return {nullptr, nullptr}; }
  virtual HRGN region(RegionId) { return nullptr; }
};

inline COLORREF ToColorRef(Color c) { return RGB(c.red, c.green, c.blue); }

class GdiCanvas : public Canvas {
 public:
  GdiCanvas(HDC dc, HeldPictures& held) : dc_(dc), held_(held) {}

  void Copy(int32_t x, int32_t y, int32_t width, int32_t height, SurfaceId from, int32_t fromX,
            int32_t fromY) override;
  void Stretch(const Rect& to, SurfaceId from, const Rect& fromBlock) override;
  void Fill(const Rect& area, Color colour) override;
  void Rectangle(const Rect& box, InkId ink) override;
  void Ellipse(const Rect& box, InkId ink) override;
  void ClippedFill(RegionId clip, const Rect& area, Color colour) override;

 private:
  HDC dc_;
  HeldPictures& held_;
};

}  // namespace vis
