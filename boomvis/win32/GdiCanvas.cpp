// Canvas operations as GDI calls.
#include "boomvis/win32/GdiCanvas.h"

#include "common/win32/Handles.h"

namespace vis {
namespace {

// The brush is made for this one fill and is owned by the wrapper.
void FillWith(HDC dc, const Rect& area, Color colour) {
  const win32::Brush brush(CreateSolidBrush(ToColorRef(colour)));
  const RECT r = {area.left, area.top, area.right, area.bottom};
  FillRect(dc, &r, brush.get());
}

}  // namespace

// A straight copy at the same size from the memory surface that the module maps `from` to.
void GdiCanvas::Copy(int32_t x, int32_t y, int32_t width, int32_t height, SurfaceId from,
                     int32_t fromX, int32_t fromY) {
  BitBlt(dc_, x, y, width, height, held_.surface(from), fromX, fromY, SRCCOPY);
}

void GdiCanvas::Stretch(const Rect& to, SurfaceId from, const Rect& fromBlock) {
  StretchBlt(dc_, to.left, to.top, to.Width(), to.Height(), held_.surface(from), fromBlock.left,
             fromBlock.top, fromBlock.Width(), fromBlock.Height(), SRCCOPY);
}

void GdiCanvas::Fill(const Rect& area, Color colour) { FillWith(dc_, area, colour); }

// The ink's brush and pen stay selected only for this one call. The Selection objects put back the
// surface's previous brush and pen when they go out of scope.
void GdiCanvas::Rectangle(const Rect& box, InkId ink) {
  const Ink pair = held_.ink(ink);
  const win32::Selection brush(dc_, pair.brush);
  const win32::Selection pen(dc_, pair.pen);
  ::Rectangle(dc_, box.left, box.top, box.right, box.bottom);
}

void GdiCanvas::Ellipse(const Rect& box, InkId ink) {
  const Ink pair = held_.ink(ink);
  const win32::Selection brush(dc_, pair.brush);
  const win32::Selection pen(dc_, pair.pen);
  ::Ellipse(dc_, box.left, box.top, box.right, box.bottom);
}

// Clipping to the module's region limits this fill. The clip is cleared afterward with a null
// region, so later drawing on this surface is not clipped.
void GdiCanvas::ClippedFill(RegionId clip, const Rect& area, Color colour) {
  SelectClipRgn(dc_, held_.region(clip));
  FillWith(dc_, area, colour);
  SelectClipRgn(dc_, nullptr);
}

}  // namespace vis
