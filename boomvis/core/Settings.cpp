// Loading and saving "plugin.ini".
#include "boomvis/core/Settings.h"

#include <cstdint>
#include <cstdio>

namespace vis {
namespace {

// These are keys within a module's section, which is named by the module's description text.
constexpr char kFallOff[] = "FallOff";
constexpr char kAmplitude[] = "Amplitude";
constexpr char kLog[] = "Log";
constexpr char kColorFade[] = "Color Fade";
constexpr char kSplit[] = "Split";
// These defaults are shared by every module; fall-off defaults come from each module's traits.
constexpr int32_t kDefaultAmplitude = 50;
constexpr int32_t kDefaultLog = 1;

// One start and finish pair per Analog fade; each start is a dimmer form of its finish.
constexpr ColorFade kDefaultFades[kFadeCount] = {
    {{100, 0, 0}, {255, 0, 0}},
    {{100, 100, 0}, {255, 255, 0}},
    {{0, 0, 100}, {0, 0, 255}},
    {{0, 100, 0}, {0, 255, 0}},
};
constexpr Color kDefaultWoofer = {255, 255, 0};
constexpr Color kDefaultTweeter = {255, 0, 0};
constexpr Color kDefaultGlowLow = {0, 0, 0};
constexpr Color kDefaultGlowHigh = {255, 255, 0};

int32_t ReadInRange(const SettingsStore& store, const std::string& section, const char* key,
                    int32_t defaultValue, int32_t low, int32_t high) {
  const int32_t value = store.readInt(section, key, defaultValue);
  // Out-of-range values fall back to the default rather than being clamped: a stored FallOff of 30
  // becomes the module's default.
  return value < low || value > high ? defaultValue : value;
}

// Keys are the component word then the role word: "RedStart", "BlueLow".
std::string ComponentKey(const char* component, const char* role) {
  // The longest key, "GreenFinish", is 11 characters, well within 32.
  char key[32];
  std::snprintf(key, sizeof key, "%s%s", component, role);
  return key;
}

constexpr const char* kComponents[3] = {"Red", "Green", "Blue"};

Color ReadColor(const SettingsStore& store, const std::string& section, const char* role,
                Color defaultColour) {
  const uint8_t defaults[3] = {defaultColour.red, defaultColour.green, defaultColour.blue};
  uint8_t parts[3];
  for (int i = 0; i < 3; ++i) {
    // Each component is read and range-checked on its own, so one bad value resets only that
    // component.
    parts[i] = static_cast<uint8_t>(
        ReadInRange(store, section, ComponentKey(kComponents[i], role).c_str(), defaults[i], 0, 255));
  }
  return Color{parts[0], parts[1], parts[2]};
}

void WriteColor(SettingsStore& store, const std::string& section, const char* role, Color c) {
  const uint8_t parts[3] = {c.red, c.green, c.blue};
  // Keys are written as "RedLow", "GreenLow", "BlueLow" and so on, the same keys ReadColor reads.
  for (int i = 0; i < 3; ++i) store.writeInt(section, ComponentKey(kComponents[i], role), parts[i]);
}

std::string FadeSection(int fade) {
  char section[64];
  // Example: fade 2 gives the section "Analog Color 2".
  std::snprintf(section, sizeof section, "%s Color %d", traitsOf(ModuleKind::Analog).descriptionText,
                fade);
  return section;
}

const char* FadeRole(FadeEnd end) { return end == FadeEnd::Start ? "Start" : "Finish"; }
const char* CircleRole(Circle circle) { return circle == Circle::Woofer ? "Low" : "High"; }

}  // namespace

int32_t parseProfileInteger(const std::string& text, int32_t defaultValue) {
  // Only empty text gives the default; text with no digits, such as "abc", parses to 0.
  if (text.empty()) return defaultValue;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // A lower-case prefix picks another base, as the platform's reader has it: 0x 16, 0o 8, 0b 2.
  int base = 10;
  // A lone "0", or a "0" followed by another digit, stays decimal; "0x" with no digits after it
  // gives 0.
  if (i + 1 < text.size() && text[i] == '0') {
    const char prefix = text[i + 1];
    base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 10;
    if (base != 10) i += 2;
  }
  const auto digit = [base](char c) {
    const int value = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : 99;
    return value < base ? value : -1;
  };
  // Kept below 2^31 + 16 from there on, so the sum never overflows 64 bits.
  constexpr int64_t kBeyond = int64_t{1} << 31;
  int64_t magnitude = 0;
  // Parsing stops at the first character that is not a digit in the base: "12abc" gives 12 and
  // "0b102" gives 2.
  for (; i < text.size() && digit(text[i]) >= 0; ++i) {
    // Once the magnitude reaches 2^31 it stops growing, since it then only needs to be known as
    // out of range.
    if (magnitude < kBeyond) magnitude = magnitude * base + digit(text[i]);
  }
  // Out-of-range values saturate: "3000000000" gives INT32_MAX and "-3000000000" gives INT32_MIN;
  // "-0x1F" gives -31.
  if (negative) return magnitude >= kBeyond ? INT32_MIN : static_cast<int32_t>(-magnitude);
  return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

ModuleSettings defaultSettings(ModuleKind kind) {
  ModuleSettings s;
  // Every kind gets every field, and each kind reads only the ones it uses.
  s.level = {traitsOf(kind).defaultFallOff, kDefaultAmplitude, kDefaultLog};
  s.fadeIndex = 0;
  s.split = kDefaultSplit;
  s.lowColor = kDefaultGlowLow;
  s.highColor = kDefaultGlowHigh;
  return s;
}

ModuleSettings loadSettings(ModuleKind kind, const SettingsStore& store) {
  const std::string section = traitsOf(kind).descriptionText;
  ModuleSettings s = defaultSettings(kind);
  s.level.fallOff = ReadInRange(store, section, kFallOff, s.level.fallOff, 1, 24);
  s.level.amplitude = ReadInRange(store, section, kAmplitude, s.level.amplitude, 1, 99);
  // Log is taken as stored, with no range check, so any non-zero value means logarithmic.
  s.level.logScale = store.readInt(section, kLog, s.level.logScale);
  if (kind == ModuleKind::Analog) {
    s.fadeIndex = ReadInRange(store, section, kColorFade, s.fadeIndex, 0, kFadeCount - 1);
  } else if (kind == ModuleKind::WooferTweeter) {
    // A split of 2..574 leaves at least two bins each to woofer and tweeter.
    s.split = ReadInRange(store, section, kSplit, s.split, 2, kSpectrumBins - 2);
  } else if (kind == ModuleKind::Glow) {
    s.lowColor = ReadColor(store, section, "Low", kDefaultGlowLow);
    s.highColor = ReadColor(store, section, "High", kDefaultGlowHigh);
  }
  return s;
}

void saveSettings(ModuleKind kind, const ModuleSettings& s, SettingsStore& store) {
  const std::string section = traitsOf(kind).descriptionText;
  store.writeInt(section, kFallOff, s.level.fallOff);
  // Only the kind's own extra value is written here; fade and circle colours are saved through
  // their own functions.
  if (kind == ModuleKind::Analog) store.writeInt(section, kColorFade, s.fadeIndex);
  if (kind == ModuleKind::WooferTweeter) store.writeInt(section, kSplit, s.split);
  store.writeInt(section, kAmplitude, s.level.amplitude);
  store.writeInt(section, kLog, s.level.logScale);
  if (kind == ModuleKind::Glow) {
    WriteColor(store, section, "Low", s.lowColor);
    WriteColor(store, section, "High", s.highColor);
  }
}

// fade must be 0..kFadeCount - 1, because it indexes the table unchecked.
ColorFade defaultColorFade(int fade) { return kDefaultFades[fade]; }

ColorFade readColorFade(const SettingsStore& store, int fade) {
  const ColorFade defaults = kDefaultFades[fade];
  // Each fade has its own section, unlike the module's other settings.
  const std::string section = FadeSection(fade);
  return {ReadColor(store, section, FadeRole(FadeEnd::Start), defaults.startColor),
          ReadColor(store, section, FadeRole(FadeEnd::Finish), defaults.finishColor)};
}

void writeFadeColor(SettingsStore& store, int fade, FadeEnd end, Color colour) {
  WriteColor(store, FadeSection(fade), FadeRole(end), colour);
}

Color readCircleColor(const SettingsStore& store, Circle circle) {
  // Circle colours sit in the Woofer and Tweeter section, as "RedLow" for the woofer and "RedHigh"
  // for the tweeter.
  return ReadColor(store, traitsOf(ModuleKind::WooferTweeter).descriptionText, CircleRole(circle),
                   circle == Circle::Woofer ? kDefaultWoofer : kDefaultTweeter);
}

void writeCircleColor(SettingsStore& store, Circle circle, Color colour) {
  WriteColor(store, traitsOf(ModuleKind::WooferTweeter).descriptionText, CircleRole(circle),
             colour);
}

std::string settingsPath(const std::string& moduleFileName) {
  // Only a backslash counts as a separator: dir\vis.dll gives dir\plugin.ini, and a name without
  // one gives the bare name.
  const std::string::size_type slash = moduleFileName.find_last_of('\\');
  if (slash == std::string::npos) return "plugin.ini";
  return moduleFileName.substr(0, slash + 1) + "plugin.ini";
}

}  // namespace vis
