// The gradient title bar's geometry, fade and text rules.
#include "tandemix/core/CaptionBand.h"

#include <algorithm>

namespace {

// Space kept free right of the buttons' edge.
constexpr int kRightGap = 4;

// Interpolates between from and to: step 0 gives from, and step steps-1 gives to. The max keeps
// one step from dividing by zero. Example: 0 to 200 at step 128 of 256 gives 25600/255 = 100.
uint8_t Part(int from, int to, int step, int steps) {
  return static_cast<uint8_t>(from + (to - from) * step / std::max(steps - 1, 1));
}

}  // namespace

std::optional<CaptionRect> CaptionBand(const CaptionFrame& f) {
  int buttons = f.systemMenu ? 1 : 0;
  if (f.sizeBoxes) buttons += 2;
  // Example: a window 400 wide with frame 4, buttons 18, a system menu and size boxes gives left
  // 4+18 = 22 and right 400-4-54-4 = 338.
  const CaptionRect band = {f.frameWidth + (f.systemMenu ? f.buttonWidth : 0), f.frameHeight,
                            f.windowWidth - f.frameWidth - buttons * f.buttonWidth - kRightGap,
                            f.frameHeight + f.captionHeight};
  if (band.right <= band.left) return std::nullopt;
  return band;
}

CaptionRect FadeStrip(const CaptionRect& band, int index) {
  const int width = band.width();
  // Both edges come from the same integer division, so neighbouring strips share an edge and
  // together cover the band exactly.
  return {band.left + width * index / kCaptionBands, band.top,
          band.left + width * (index + 1) / kCaptionBands, band.bottom};
}

CaptionColour FadeColour(CaptionColour caption, int index) {
  return {Part(0, caption.red, index, kCaptionBands), Part(0, caption.green, index, kCaptionBands),
          Part(0, caption.blue, index, kCaptionBands)};
}

CaptionColour CaptionTextColour(CaptionColour system, TGradientMode mode) {
  // A colour whose channels add up to less than 384 (an average below 128) counts as dark.
  if (mode == geSmart && system.red + system.green + system.blue < 3 * 128) {
    return {255, 255, 255};
  }
  return system;
}

std::vector<CaptionPart> CaptionParts(const std::string& company, const std::string& appName,
                                      const std::string& caption) {
  // The company keeps its trailing space only when it is present, and the separator appears only
  // when both the name and the caption are non-empty.
  const CaptionPart all[] = {
      {company.empty() ? std::string() : company + " ", true, true},
      {appName, true, false},
      {appName.empty() || caption.empty() ? std::string() : std::string(" - "), false, false},
      {caption, false, false},
  };
  std::vector<CaptionPart> parts;
  for (const CaptionPart& part : all) {
    if (!part.text.empty()) parts.push_back(part);
  }
  return parts;
}
