// The settings file "plugin.ini": one section per module, decimal integers, each value
// brought back to its default when it lies outside its accepted range.
#pragma once

#include <cstdint>
#include <string>

#include "boomvis/core/Canvas.h"
#include "boomvis/core/LevelMeter.h"
#include "boomvis/core/Modules.h"

namespace vis {

// A value's text as the profile reader takes it: leading blanks, an optional sign, an optional
// base prefix (0x, 0o or 0b) and the digits, up to the first other character; text without a
// digit reads 0, empty text the default. A number too big for 32 bits reads as the nearest
// 32-bit end, so that it lies outside every accepted range instead of wrapping around into one.
int32_t parseProfileInteger(const std::string& text, int32_t defaultValue);

// A private-profile file: a missing file or key reads as the default.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual int32_t readInt(const std::string& section, const std::string& key,
                          int32_t defaultValue) const = 0;
  virtual void writeInt(const std::string& section, const std::string& key, int32_t value) = 0;
};

// A module's live settings; each module uses its own part.
struct ModuleSettings {
  LevelSettings level;
  int32_t fadeIndex;  // Analog
  int32_t split;      // Woofer and Tweeter: the first bin that counts as high
  Color lowColor;     // Glow keeps its colours in memory
  Color highColor;
};

constexpr int kFadeCount = 4;
constexpr int32_t kDefaultSplit = 72;

ModuleSettings defaultSettings(ModuleKind kind);
ModuleSettings loadSettings(ModuleKind kind, const SettingsStore& store);
void saveSettings(ModuleKind kind, const ModuleSettings& settings, SettingsStore& store);

// Analog's fades, kept in the file only.
struct ColorFade {
  Color startColor, finishColor;
};
enum class FadeEnd { Start, Finish };
ColorFade defaultColorFade(int fade);
ColorFade readColorFade(const SettingsStore& store, int fade);
void writeFadeColor(SettingsStore& store, int fade, FadeEnd end, Color colour);

// Woofer and Tweeter's disc colours, kept in the file only.
enum class Circle { Woofer = 0, Tweeter = 1 };
Color readCircleColor(const SettingsStore& store, Circle circle);
void writeCircleColor(SettingsStore& store, Circle circle, Color colour);

// The settings file beside the plug-in file: its folder and "plugin.ini"; a name without a
// backslash gives "plugin.ini" alone.
std::string settingsPath(const std::string& moduleFileName);

}  // namespace vis
