// boomvis natively: the level math per frame (goal: at most 2 us), and the pixels a frame
// writes against a full redraw of both windows, counted on the drawing decisions themselves.
#include <chrono>
#include <functional>
#include <string>
#include <cstdio>
#include <vector>

#include "bench/boomvis/MusicSpectrum.h"
#include "boomvis/core/Analog.h"
#include "boomvis/core/Digital.h"
#include "boomvis/core/Glow.h"
#include "boomvis/core/LevelMeter.h"
#include "boomvis/core/RenderLoop.h"
#include "boomvis/core/WooferTweeter.h"

using namespace vis;

namespace {

// Every run covers this many frames. Spectra holds this many precomputed frames, and each
// per-frame figure divides its total by this count.
constexpr int kFrames = 20000;

// Counts the pixels each drawing operation writes.
class CountingCanvas : public Canvas {
 public:
  // Counts the destination's width times height. The width is widened to long long before
  // multiplying, so the running total over 20000 frames of two windows does not overflow int.
  void Copy(int32_t, int32_t, int32_t width, int32_t height, SurfaceId, int32_t, int32_t) override {
    pixels += static_cast<long long>(width) * height;
  }
  void Stretch(const Rect& to, SurfaceId, const Rect&) override { Add(to); }
  void Fill(const Rect& area, Color) override { Add(area); }
  void Rectangle(const Rect& box, InkId) override { Add(box); }
  void Ellipse(const Rect& box, InkId) override { Add(box); }
  void ClippedFill(RegionId, const Rect& area, Color) override { Add(area); }
  long long pixels = 0;

 private:
  // A rectangle's area is widened the same way before it is added to the total.
  void Add(const Rect& r) { pixels += static_cast<long long>(r.Width()) * r.Height(); }
};

struct Rows {
  // Two channels of kSpectrumBins bytes. The array decays to the row pointer that
  // MusicSpectrum::Frame takes, so kSpectrumBins must equal that header's kBins for this to
  // compile.
  uint8_t data[2][kSpectrumBins];
};

// Every frame's spectrum made before any timing.
struct Spectra {
  std::vector<Rows> frames;
  // Every frame is generated here, before any timing, from one MusicSpectrum called in frame
  // order. Its noise state therefore runs on from frame to frame, and every run sees the same
  // sequence.
  Spectra() : frames(kFrames) {
    boomvis_bench::MusicSpectrum music;
    for (int f = 0; f < kFrames; ++f) music.Frame(f, frames[f].data);
  }
  // Returns a view over the stored rows with a channel count of 2. It points into frames, so the
  // Spectra must outlive it.
  Spectrum operator[](int f) const { return {frames[f].data, 2}; }
};

// Elapsed microseconds divided by kFrames. For example, 40000 us over 20000 frames gives 2.0 us
// per frame.
double MicrosPerFrame(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
             .count() /
         kFrames;
}

void LevelMath(const Spectra& spectra) {
  const LevelSettings settings = {9, 50, 1};
  SpeakerState state;
  // Accumulates every computed level and is printed at the end, so the timed work's results are
  // used.
  float sink = 0.0f;
  // Baseline: only reading and adding up the same bins.
  uint32_t sum = 0;
  const auto baseStart = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) {
    for (int c = 0; c < 2; ++c) {
      // Reads only the first kMeteredBins of each channel, the bins the level math meters.
      for (int i = 0; i < kMeteredBins; ++i) sum += spectra.frames[f].data[c][i];
    }
  }
  const double basePerFrame = MicrosPerFrame(baseStart);
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) {
    // state is carried from frame to frame, so the fall-off sees the previous frame. The callback
    // only adds the level, so no drawing is timed.
    const ChannelLevels levels = computeLevels(spectra[f], settings);
    drawBothWindows(levels, settings.fallOff, state,
                    [&](Side, float level, float) { sink += level; });
  }
  const double perFrame = MicrosPerFrame(start);
  const auto splitStart = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) {
    const SplitLevels levels = computeSplitLevels(spectra[f], settings, 72);
    for (int c = 0; c < 2; ++c) {
      // Four levels per frame, a woofer and a tweeter per channel, each passed through
      // applyFallOff.
      sink += applyFallOff(levels.woofer[c], 0.5f, 9) + applyFallOff(levels.tweeter[c], 0.5f, 9);
    }
  }
  const double splitPerFrame = MicrosPerFrame(splitStart);
  std::printf("baseline, summing the 2 x 288 bins:                 %.3f us\n", basePerFrame);
  std::printf("level math per frame (two channels, with fall-off): %.3f us (goal 2 us), %.1f x baseline\n",
              perFrame, perFrame / basePerFrame);
  std::printf("split level math per frame (four levels):           %.3f us, %.1f x baseline\n",
              splitPerFrame, splitPerFrame / basePerFrame);
  std::printf("(checksums %.1f %u)\n", sink, sum);
}

// What one module does in a frame and in painting both windows, on counting canvases.
struct ModuleDrawing {
  const char* name;
  // Draws one frame from a spectrum onto the strip and window canvases, updating the SpeakerState.
  std::function<void(Canvas& strip, Canvas& window, const Spectrum&, SpeakerState&,
                     const Geometry&, bool)>
      frame;
  // Repaints both speakers without a spectrum. This is the first half of a full redraw.
  std::function<void(Canvas& strip, Canvas& window, SpeakerState&, const Geometry&, bool)> paint;
};

// The same settings that LevelMath times.
const LevelSettings kSettings = {9, 50, 1};

std::vector<ModuleDrawing> Modules() {
  return {
      {"Digital",
       [](Canvas& strip, Canvas& window, const Spectrum& spectrum, SpeakerState& state,
          const Geometry& g, bool doubled) {
         drawBothWindows(computeLevels(spectrum, kSettings), kSettings.fallOff, state,
                         [&](Side side, float level, float previous) {
                           digital::drawLevel(strip, window, side, level, previous, g, doubled);
                         });
       },
       [](Canvas& strip, Canvas& window, SpeakerState& state, const Geometry& g, bool doubled) {
         for (Side side : {Side::Left, Side::Right}) {
           digital::paintSpeaker(strip, window, side, g, doubled, state);
         }
       }},
      {"Analog",
       [](Canvas&, Canvas& window, const Spectrum& spectrum, SpeakerState& state,
          const Geometry& g, bool doubled) {
         drawBothWindows(computeLevels(spectrum, kSettings), kSettings.fallOff, state,
                         [&](Side side, float level, float previous) {
                           analog::drawLevel(window, side, level, previous, g, doubled);
                         });
       },
       [](Canvas&, Canvas& window, SpeakerState& state, const Geometry& g, bool doubled) {
         // analog::paintSpeaker takes no side, so it is called twice, once for each of the two
         // windows the other modules loop over.
         for (int i = 0; i < 2; ++i) analog::paintSpeaker(window, g, doubled, state);
       }},
      {"Woofer and Tweeter",
       [](Canvas&, Canvas& window, const Spectrum& spectrum, SpeakerState& state,
          const Geometry& g, bool doubled) {
         const SplitLevels levels = computeSplitLevels(spectrum, kSettings, 72);
         for (Side side : {Side::Left, Side::Right}) {
           // The side's integer value indexes the woofer and tweeter arrays, so Left and Right
           // must convert to 0 and 1.
           const int c = static_cast<int>(side);
           woofer::drawSpeaker(window, side, levels.woofer[c], levels.tweeter[c],
                               kSettings.fallOff, state, g, doubled);
         }
       },
       [](Canvas&, Canvas& window, SpeakerState&, const Geometry& g, bool doubled) {
         for (int i = 0; i < 2; ++i) woofer::paintSpeaker(window, g, doubled);
       }},
      {"Glow",
       [](Canvas&, Canvas& window, const Spectrum& spectrum, SpeakerState& state,
          const Geometry&, bool doubled) {
         drawBothWindows(computeLevels(spectrum, kSettings), kSettings.fallOff, state,
                         [&](Side side, float level, float) {
                           // Glow uses neither the geometry nor the previous level. It gets fixed
                           // black and yellow colours.
                           glow::drawLevel(window, side, level, {0, 0, 0}, {255, 255, 0}, doubled);
                         });
       },
       [](Canvas&, Canvas& window, SpeakerState&, const Geometry& g, bool doubled) {
         for (Side side : {Side::Left, Side::Right}) glow::paintSpeaker(window, side, g, doubled);
       }},
  };
}

// Pixels written per frame by render, and by a full redraw: both windows painted, then the
// level drawn from nothing.
void Pixels(const Spectra& spectra, const ModuleDrawing& module, const Geometry& g,
            bool doubled, const char* size) {
  // Two independent pipelines. The render pair keeps its previous levels across frames, while the
  // full pair paints first and is then reset.
  SpeakerState state, fullState;
  CountingCanvas strip, windows, fullStrip, fullWindows;
  for (int f = 0; f < kFrames; ++f) {
    module.frame(strip, windows, spectra[f], state, g, doubled);
    module.paint(fullStrip, fullWindows, fullState, g, doubled);
    // Without this reset, the full frame would draw relative to the last frame's level rather than
    // from nothing, undercounting the full redraw.
    fullState.resetPrevious();
    module.frame(fullStrip, fullWindows, spectra[f], fullState, g, doubled);
  }
  // Pixels per frame over both canvases. A ratio below 1 means render writes fewer pixels than a
  // full redraw.
  const double render = static_cast<double>(strip.pixels + windows.pixels) / kFrames;
  const double full = static_cast<double>(fullStrip.pixels + fullWindows.pixels) / kFrames;
  std::printf("%-20s %-12s pixels per frame: render %8.1f, full redraw %8.1f, ratio %.3f\n",
              module.name, size, render, full, render / full);
}

}  // namespace

int main() {
  // Built once and shared, so LevelMath and every module's pixel counts use identical frames.
  const Spectra spectra;
  std::printf("== boomvis: level math and pixels per frame (native, %d music-like frames) ==\n",
              kFrames);
  LevelMath(spectra);
  for (const ModuleDrawing& module : Modules()) {
    const bool glow = std::string(module.name) == "Glow";
    Pixels(spectra, module, {51, 116}, false, "full");
    // Doubled geometry is twice the full size in both dimensions, drawn with doubled set.
    Pixels(spectra, module, {102, 232}, true, "full double");
    // Bar mode uses a width of 20 for Glow and 51 for the others.
    Pixels(spectra, module, {glow ? 20 : 51, 14}, false, "bar");
  }
  return 0;
}
