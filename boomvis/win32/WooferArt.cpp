// Woofer and Tweeter's picture and inks, and its frames drawn through the core.
#include "boomvis/win32/WooferArt.h"

#include "boomvis/core/WooferTweeter.h"
#include "boomvis/win32/SpeakerFrame.h"
#include "boomvis/win32/resource.h"

namespace vis {

// Loads the box picture, then the woofer's and the tweeter's inks; the && stops at the first
// failure, and release gives back whatever was made by then.
bool WooferArt::prepare() {
  const bool ok = box_.Load(frame_.moduleHandle(), IDB_WOOFER_BOX) && makeInk(Circle::Woofer) &&
                  makeInk(Circle::Tweeter);
  if (!ok) release();
  return ok;
}

bool WooferArt::makeInk(Circle circle) {
  const int i = static_cast<int>(circle);
  // The colour comes from the settings file, not the live settings, because the sheet writes a
  // chosen colour to the file before colorChanged calls this.
  const COLORREF colour = ToColorRef(readCircleColor(frame_.settingsFile(), circle));
  brushes_[i].reset(CreateSolidBrush(colour));
  pens_[i].reset(CreatePen(PS_SOLID, 1, colour));
  return brushes_[i] && pens_[i];
}

void WooferArt::release() {
  for (auto& brush : brushes_) brush.reset();
  for (auto& pen : pens_) pen.reset();
  box_.Release();
}

HDC WooferArt::surface(SurfaceId) { return box_.dc(); }

// The black ink is the stock brush and pen; any other id indexes the two circles' arrays, so it
// must be 0 or 1.
Ink WooferArt::ink(InkId id) {
  if (id == woofer::kBlackInk) {
    return {static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
            static_cast<HPEN>(GetStockObject(BLACK_PEN))};
  }
  return {brushes_[id].get(), pens_[id].get()};
}

void WooferArt::paintSpeaker(Side, HDC dc) {
  GdiCanvas window(dc, *this);
  woofer::paintSpeaker(window, frame_.geometry(), frame_.doubleSize());
}

void WooferArt::render(const Spectrum& spectrum) {
  const ModuleSettings& settings = frame_.settings();
  // Levels are computed once per frame and shared by both windows.
  const SplitLevels levels = computeSplitLevels(spectrum, settings.level, settings.split);
  const Geometry g = frame_.geometry();
  const bool doubled = frame_.doubleSize();
  for (Side side : {Side::Left, Side::Right}) {
    // The side's number is the channel: Left reads channel 0, Right channel 1.
    const int channel = static_cast<int>(side);
    drawOnWindow(side, *this, [&](Canvas& window) {
      woofer::drawSpeaker(window, side, levels.woofer[channel], levels.tweeter[channel],
                          settings.level.fallOff, frame_.state(), g, doubled);
    });
  }
}

// Indices other than the two circles are ignored.
void WooferArt::colorChanged(int circle) {
  if (circle == static_cast<int>(Circle::Woofer) || circle == static_cast<int>(Circle::Tweeter)) {
    makeInk(static_cast<Circle>(circle));
  }
}

}  // namespace vis
