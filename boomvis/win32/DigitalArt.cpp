// Digital Speakers' pictures and brushes, and its frames drawn through the core.
#include "boomvis/win32/DigitalArt.h"

#include "boomvis/core/Digital.h"
#include "boomvis/core/RenderLoop.h"
#include "boomvis/win32/SpeakerFrame.h"
#include "boomvis/win32/resource.h"

namespace vis {

namespace {
// Lamp pictures in the order of the core's surface numbers, from kLampGreen on.
constexpr int kLampPictures[] = {IDB_LAMP_GREEN, IDB_LAMP_YELLOW, IDB_LAMP_RED, IDB_LAMP_UNLIT};
}  // namespace

// Loads the panel, strip and four lamp pictures, then makes one solid brush and one 1-pixel pen
// for each ink colour. Because each step is chained with `ok && ...`, the first failure skips
// every later load and creation.
bool DigitalArt::prepare() {
  const HINSTANCE module = frame_.moduleHandle();
  bool ok = panel_.Load(module, IDB_DIGITAL_PANEL) && strip_.Load(module, IDB_STRIP);
  for (int i = 0; i < 4; ++i) ok = ok && lamps_[i].Load(module, kLampPictures[i]);
  // Slot i of brushes_ and pens_ holds the colour digital::kInkColors[i], so ink() can look a pair
  // up directly by its InkId.
  for (int i = 0; i < 4; ++i) {
    const COLORREF colour = ToColorRef(digital::kInkColors[i]);
    brushes_[i].reset(CreateSolidBrush(colour));
    pens_[i].reset(CreatePen(PS_SOLID, 1, colour));
    ok = ok && brushes_[i] && pens_[i];
  }
  // A partial start is undone whole, so nothing stays half made when prepare reports false.
  if (!ok) {
    release();
    return false;
  }
  // The strip keeps the unlit ink's brush and pen selected for as long as the pictures are held.
  stripBrush_.emplace(strip_.dc(), brushes_[digital::kUnlitInk].get());
  stripPen_.emplace(strip_.dc(), pens_[digital::kUnlitInk].get());
  return true;
}

// The strip's selections are undone first, so its own brush and pen are back in place before the
// unlit brush and pen they replaced are deleted. The pictures go after that.
void DigitalArt::release() {
  stripPen_.reset();
  stripBrush_.reset();
  for (auto& brush : brushes_) brush.reset();
  for (auto& pen : pens_) pen.reset();
  for (auto& lamp : lamps_) lamp.Release();
  strip_.Release();
  panel_.Release();
}

// The panel and strip ids map to their own surfaces, and any other id is read as a lamp counted
// from kLampGreen. For example, kLampGreen + 2 gives lamps_[2], the IDB_LAMP_RED picture.
HDC DigitalArt::surface(SurfaceId id) {
  switch (id) {
    case digital::kPanel:
      return panel_.dc();
    case digital::kStrip:
      return strip_.dc();
    default:
      return lamps_[id - digital::kLampGreen].dc();
  }
}

// Returns the pair made in prepare for that ink number.
Ink DigitalArt::ink(InkId id) { return {brushes_[id].get(), pens_[id].get()}; }

// Both canvases look pictures and inks up through this object, so the core's surface and ink
// numbers resolve to the handles above.
void DigitalArt::paintSpeaker(Side side, HDC dc) {
  GdiCanvas window(dc, *this);
  GdiCanvas strip(strip_.dc(), *this);
  digital::paintSpeaker(strip, window, side, frame_.geometry(), frame_.doubleSize(),
                        frame_.state());
}

// Geometry and double size are read once, before the per-side callback runs. Each side's callback
// receives the new level and the previous one, and the core draws the change using the strip.
void DigitalArt::render(const Spectrum& spectrum) {
  const Geometry g = frame_.geometry();
  const bool doubled = frame_.doubleSize();
  GdiCanvas strip(strip_.dc(), *this);
  drawBothWindows(computeLevels(spectrum, frame_.settings().level), frame_.settings().level.fallOff,
                  frame_.state(), [&](Side side, float level, float previous) {
                    drawOnWindow(side, *this, [&](Canvas& window) {
                      digital::drawLevel(strip, window, side, level, previous, g, doubled);
                    });
                  });
}

}  // namespace vis
