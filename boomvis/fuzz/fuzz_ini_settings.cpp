// libFuzzer target: any text as "plugin.ini", read the way the platform's profile reader hands
// numbers over, through every module's settings, levels and drawing. The settings must come out
// in their ranges and the drawing must stay inside the speaker windows, whatever the file says.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "boomvis/core/Analog.h"
#include "boomvis/core/Digital.h"
#include "boomvis/core/Geometry.h"
#include "boomvis/core/Glow.h"
#include "boomvis/core/LevelMeter.h"
#include "boomvis/core/RenderLoop.h"
#include "boomvis/core/Settings.h"
#include "boomvis/core/SettingsSheets.h"
#include "boomvis/core/SpeakerState.h"
#include "boomvis/core/WooferTweeter.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(" \t\r") + 1 - begin);
}

// The profile reader's number: the value's text (at most 29 characters, as the reader's
// buffer holds), leading blanks, a sign, a 0x, 0o or 0b prefix, digits up to the first other
// character, wrapping past 32 bits; an empty value gives the default.
int32_t ProfileNumber(std::string text, int32_t defaultValue) {
  text = text.substr(0, 29);
  if (text.empty()) return defaultValue;
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  bool negative = false;
  while (i < text.size() && (text[i] == '+' || text[i] == '-')) negative ^= text[i++] == '-';
  uint32_t base = 10;
  if (i + 1 < text.size() && text[i] == '0') {
    const char kind = text[i + 1];
    if (kind == 'x') base = 16;
    if (kind == 'o') base = 8;
    if (kind == 'b') base = 2;
    if (base != 10) i += 2;
  }
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    value = value * base + digit;
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// "plugin.ini" in memory: sections and keys without regard to case, the first of each kept.
class ProfileText : public vis::SettingsStore {
 public:
  explicit ProfileText(const std::string& text) {
    std::string section;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = Trimmed(text.substr(start, end - start));
      start = end + 1;
      if (!line.empty() && line[0] == '[') {
        const size_t close = line.find(']');
        section = Lower(Trimmed(line.substr(1, close == std::string::npos ? close : close - 1)));
        continue;
      }
      const size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      values_.emplace(std::make_pair(section, Lower(Trimmed(line.substr(0, equals)))),
                      Trimmed(line.substr(equals + 1)));
    }
  }

  int32_t readInt(const std::string& section, const std::string& key,
                  int32_t defaultValue) const override {
    const auto found = values_.find({Lower(section), Lower(key)});
    if (found == values_.end()) return defaultValue;
    return ProfileNumber(found->second, defaultValue);
  }
  void writeInt(const std::string&, const std::string&, int32_t) override {}

 private:
  std::map<std::pair<std::string, std::string>, std::string> values_;
};

// A canvas that only checks that every block drawn lies inside it; a clipped fill is bounded
// by its region instead.
class BoundedCanvas : public vis::Canvas {
 public:
  BoundedCanvas(int32_t width, int32_t height) : width_(width), height_(height) {}
  void Copy(int32_t x, int32_t y, int32_t width, int32_t height, vis::SurfaceId, int32_t,
            int32_t) override {
    Inside({x, y, x + width, y + height});
  }
  void Stretch(const vis::Rect& to, vis::SurfaceId, const vis::Rect&) override { Inside(to); }
  void Fill(const vis::Rect& area, vis::Color) override { Inside(area); }
  void Rectangle(const vis::Rect& box, vis::InkId) override { Inside(box); }
  void Ellipse(const vis::Rect& box, vis::InkId) override { Inside(box); }
  void ClippedFill(vis::RegionId, const vis::Rect& area, vis::Color) override {
    Require(area.left <= area.right && area.top <= area.bottom);
  }

 private:
  void Inside(const vis::Rect& r) const {
    Require(r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom);
    Require(r.right <= width_ && r.bottom <= height_);
  }
  int32_t width_, height_;
};

void RequireLevel(float level) { Require(std::isfinite(level) && level >= 0.0f && level <= 1.0f); }

void RequireSettings(vis::ModuleKind kind, const vis::ModuleSettings& s) {
  const vis::ModuleSettings defaults = vis::defaultSettings(kind);
  Require(s.level.fallOff >= 1 && s.level.fallOff <= 24);
  Require(s.level.amplitude >= 1 && s.level.amplitude <= 99);
  Require(s.fadeIndex >= 0 && s.fadeIndex < vis::kFadeCount);
  Require(s.split >= 2 && s.split <= vis::kSpectrumBins - 2);
  if (kind != vis::ModuleKind::Analog) Require(s.fadeIndex == defaults.fadeIndex);
  if (kind != vis::ModuleKind::WooferTweeter) Require(s.split == defaults.split);
}

// One frame of a module in one window size, drawn the way the plug-in draws it.
void DrawFrame(vis::ModuleKind kind, const vis::ModuleSettings& s, const vis::Spectrum& spectrum,
               const vis::HostRect& host, vis::SpeakerState& state) {
  const vis::SpeakerLayout layout = vis::layoutSpeakers(kind, host);
  const vis::Geometry g{layout.width, layout.height};
  const bool doubled = vis::isDoubleSize(kind, layout.width);
  state.setGeometry(g.width, g.height);
  BoundedCanvas window(g.width, g.height);
  // Digital's strip is as wide as the window and as high as the bar.
  BoundedCanvas strip(g.width, g.height);

  if (kind == vis::ModuleKind::WooferTweeter) {
    const vis::SplitLevels levels = vis::computeSplitLevels(spectrum, s.level, s.split);
    for (vis::Side side : {vis::Side::Left, vis::Side::Right}) {
      const int channel = static_cast<int>(side);
      RequireLevel(levels.woofer[channel]);
      RequireLevel(levels.tweeter[channel]);
      vis::woofer::drawSpeaker(window, side, levels.woofer[channel], levels.tweeter[channel],
                               s.level.fallOff, state, g, doubled);
    }
    return;
  }
  const vis::ChannelLevels levels = vis::computeLevels(spectrum, s.level);
  RequireLevel(levels[0]);
  RequireLevel(levels[1]);
  vis::drawBothWindows(levels, s.level.fallOff, state, [&](vis::Side side, float level,
                                                           float previous) {
    RequireLevel(level);
    switch (kind) {
      case vis::ModuleKind::Digital:
        vis::digital::drawLevel(strip, window, side, level, previous, g, doubled);
        break;
      case vis::ModuleKind::Analog:
        vis::analog::drawLevel(window, side, level, previous, g, doubled);
        break;
      default:
        vis::glow::drawLevel(window, side, level, s.lowColor, s.highColor, doubled);
        break;
    }
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ProfileText file(text);

  // A spectrum made of the file's own bytes, so that levels vary with the input.
  static uint8_t rows[2][vis::kSpectrumBins];
  for (size_t i = 0; i < sizeof rows; ++i) {
    rows[i / vis::kSpectrumBins][i % vis::kSpectrumBins] = size ? data[i % size] : 0;
  }
  const int32_t channelCount = size ? static_cast<int32_t>(data[size - 1] % 4) - 1 : 2;
  const vis::Spectrum spectrum{rows, channelCount};

  // Full and bar mode, base and double size.
  const vis::HostRect hosts[] = {{0, 0, 275, 116}, {0, 0, 550, 232}, {0, 0, 275, 14},
                                 {0, 0, 550, 28}};
  for (int k = 0; k < vis::kModuleCount; ++k) {
    const auto kind = static_cast<vis::ModuleKind>(k);
    const vis::ModuleSettings s = vis::loadSettings(kind, file);
    RequireSettings(kind, s);
    vis::SpeakerState state;
    for (const auto& host : hosts) {
      // Twice each, so that the second frame falls from the first.
      DrawFrame(kind, s, spectrum, host, state);
      DrawFrame(kind, s, spectrum, host, state);
    }
  }
  // The colours only kept in the file.
  for (int fade = 0; fade < vis::kFadeCount; ++fade) {
    const vis::ColorFade colours = vis::readColorFade(file, fade);
    BoundedCanvas bar(vis::analog::kBarGradientWidth, vis::analog::kBarGradientHeight);
    vis::analog::drawVerticalGradient(bar, colours.startColor, colours.finishColor,
                                      {0, 0, vis::analog::kBarGradientWidth,
                                       vis::analog::kBarGradientHeight});
    BoundedCanvas strip(vis::analog::kStripGradientWidth, vis::analog::kStripGradientHeight);
    vis::analog::drawHorizontalGradient(strip, colours.startColor, colours.finishColor,
                                        {0, 0, vis::analog::kStripGradientWidth,
                                         vis::analog::kStripGradientHeight});
  }
  vis::readCircleColor(file, vis::Circle::Woofer);
  vis::readCircleColor(file, vis::Circle::Tweeter);
  return 0;
}
