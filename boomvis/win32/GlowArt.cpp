// Glow's pictures and regions, and its frames drawn through the core.
#include "boomvis/win32/GlowArt.h"

#include "boomvis/core/Glow.h"
#include "boomvis/core/RenderLoop.h"
#include "boomvis/win32/SpeakerFrame.h"
#include "boomvis/win32/resource.h"

namespace vis {
namespace {

// Combines an ellipse with a cut rectangle: when half.intersect is set it keeps the part inside
// the rectangle, otherwise it removes it. The result is then shifted by shiftX horizontally only.
win32::Region MakeRegion(const glow::HalfEllipse& half) {
  win32::Region ellipse(CreateEllipticRgn(half.ellipse.left, half.ellipse.top, half.ellipse.right,
                                          half.ellipse.bottom));
  const win32::Region cut(
      CreateRectRgn(half.cut.left, half.cut.top, half.cut.right, half.cut.bottom));
  // If either region could not be made, an empty region is returned; callers test it before use.
  if (!ellipse || !cut) return win32::Region();
  CombineRgn(ellipse.get(), ellipse.get(), cut.get(), half.intersect ? RGN_AND : RGN_DIFF);
  OffsetRgn(ellipse.get(), half.shiftX, 0);
  return ellipse;
}

}  // namespace

bool GlowArt::prepare() {
  pictures_[0].Load(frame_.moduleHandle(), IDB_GLOW_LEFT);
  pictures_[1].Load(frame_.moduleHandle(), IDB_GLOW_RIGHT);
  return true;
}

// Only the glow regions kept here are dropped; the windows' own shapes belong to the windows.
void GlowArt::release() {
  for (auto& picture : pictures_) picture.Release();
  for (auto& region : glowRegions_) region.reset();
}

// Shapes depend on full geometry and double size, so they are computed anew for both sides on each
// call.
void GlowArt::shapeWindows() {
  const bool full = frame_.geometry().full();
  const bool doubled = frame_.doubleSize();
  for (Side side : {Side::Left, Side::Right}) {
    const glow::Shapes shapes = glow::shapesOf(side, full, doubled);
    const int i = static_cast<int>(side);
    if (const HWND window = frame_.window(side)) {
      // The window owns its shape from here on.
      win32::Region shape = MakeRegion(shapes.window);
      // On success the window takes ownership of the region, so the wrapper must let go of it. On
      // failure the wrapper keeps the region and deletes it.
      if (shape && SetWindowRgn(window, shape.get(), TRUE)) shape.release();
    }
    // The glow region is rebuilt even when that side has no window; region() hands it to
    // ClippedFill.
    glowRegions_[i] = MakeRegion(shapes.glow);
  }
}

// Shaping comes before painting so the paint falls inside the new window shapes.
void GlowArt::refresh() {
  shapeWindows();
  SpeakerArt::refresh();
}

// Any id other than kLeftPicture gives the right picture; region() below follows the same rule
// with kLeftGlow.
HDC GlowArt::surface(SurfaceId id) {
  return pictures_[id == glow::kLeftPicture ? 0 : 1].dc();
}

HRGN GlowArt::region(RegionId id) { return glowRegions_[id == glow::kLeftGlow ? 0 : 1].get(); }

void GlowArt::paintSpeaker(Side side, HDC dc) {
  GdiCanvas window(dc, *this);
  glow::paintSpeaker(window, side, frame_.geometry(), frame_.doubleSize());
}

// Glow ignores the previous level and redraws from the current level with the settings' low and
// high colours.
void GlowArt::render(const Spectrum& spectrum) {
  const ModuleSettings& settings = frame_.settings();
  const bool doubled = frame_.doubleSize();
  drawBothWindows(computeLevels(spectrum, settings.level), settings.level.fallOff, frame_.state(),
                  [&](Side side, float level, float) {
                    drawOnWindow(side, *this, [&](Canvas& window) {
                      glow::drawLevel(window, side, level, settings.lowColor, settings.highColor,
                                      doubled);
                    });
                  });
}

}  // namespace vis
