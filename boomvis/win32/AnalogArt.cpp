// Analog Speakers' pictures and gradients, and its frames drawn through the core.
#include "boomvis/win32/AnalogArt.h"

#include "boomvis/core/Analog.h"
#include "boomvis/core/RenderLoop.h"
#include "boomvis/win32/SpeakerFrame.h"
#include "boomvis/win32/resource.h"

namespace vis {

// The kFadeCount bar pictures are added before the kFadeCount strip pictures. Picture `fade` is
// therefore the bar and `kFadeCount + fade` is the strip.
bool AnalogArt::prepare() {
  const HINSTANCE module = frame_.moduleHandle();
  bool ok = panel_.Load(module, IDB_ANALOG_PANEL) && strip_.Load(module, IDB_STRIP) &&
            gradient_.Open();
  for (int fade = 0; fade < kFadeCount; ++fade) {
    win32::Bitmap bar = ScreenPicture(analog::kBarGradientWidth, analog::kBarGradientHeight);
    ok = ok && bar;
    // Each picture is added even after a failure.
    gradient_.Add(std::move(bar));
  }
  for (int fade = 0; fade < kFadeCount; ++fade) {
    win32::Bitmap strip = ScreenPicture(analog::kStripGradientWidth, analog::kStripGradientHeight);
    ok = ok && strip;
    gradient_.Add(std::move(strip));
  }
  // On any failure everything loaded so far is released. Gradients are drawn only once every
  // picture exists.
  if (!ok) {
    release();
    return false;
  }
  for (int fade = 0; fade < kFadeCount; ++fade) drawFade(fade);
  selectFadePicture();
  return true;
}

void AnalogArt::release() {
  gradient_.Release();
  strip_.Release();
  panel_.Release();
}

// The colours are read from the settings file on each call. `Show(index)` makes that picture
// current in `gradient_` before the canvas draws into it.
void AnalogArt::drawFade(int fade) {
  const ColorFade colours = readColorFade(frame_.settingsFile(), fade);
  GdiCanvas bar(gradient_.Show(fade), *this);
  analog::drawVerticalGradient(bar, colours.startColor, colours.finishColor,
                               {0, 0, analog::kBarGradientWidth, analog::kBarGradientHeight});
  GdiCanvas strip(gradient_.Show(kFadeCount + fade), *this);
  analog::drawHorizontalGradient(strip, colours.startColor, colours.finishColor,
                                 {0, 0, analog::kStripGradientWidth, analog::kStripGradientHeight});
}

// `drawFade` leaves the last-drawn picture current. This step makes the current fade's picture
// current again, using the bar when the geometry is full and the strip otherwise.
void AnalogArt::selectFadePicture() {
  const int fade = frame_.settings().fadeIndex;
  gradient_.Show(frame_.geometry().full() ? fade : kFadeCount + fade);
}

HDC AnalogArt::surface(SurfaceId id) {
  switch (id) {
    case analog::kPanel:
      return panel_.dc();
    case analog::kStrip:
      return strip_.dc();
    // Any surface id other than the panel or the strip gets the gradient's DC, which holds
    // whichever picture was shown last.
    default:
      return gradient_.dc();
  }
}

void AnalogArt::paintSpeaker(Side, HDC dc) {
  GdiCanvas window(dc, *this);
  analog::paintSpeaker(window, frame_.geometry(), frame_.doubleSize(), frame_.state());
}

void AnalogArt::refresh() {
  selectFadePicture();
  SpeakerArt::refresh();
}

void AnalogArt::leftClick() {
  frame_.settings().fadeIndex = analog::nextFade(frame_.settings().fadeIndex);
  refresh();
  // The settings are saved after the redraw, with the new fade index.
  frame_.saveSettings();
}

void AnalogArt::colorChanged(int fade) {
  // An out-of-range fade index is ignored.
  if (fade < 0 || fade >= kFadeCount) return;
  drawFade(fade);
  refresh();
}

void AnalogArt::render(const Spectrum& spectrum) {
  const Geometry g = frame_.geometry();
  const bool doubled = frame_.doubleSize();
  const ModuleSettings& settings = frame_.settings();
  // `drawBothWindows` hands each side its level and the previous level from `frame_.state()`. The
  // draw is then routed to that side's window.
  drawBothWindows(computeLevels(spectrum, settings.level), settings.level.fallOff, frame_.state(),
                  [&](Side side, float level, float previous) {
                    drawOnWindow(side, *this, [&](Canvas& window) {
                      analog::drawLevel(window, side, level, previous, g, doubled);
                    });
                  });
}

}  // namespace vis
