// What the modules' settings sheets show and change: each sheet's caption and pages, and the
// colours chosen on them, read from and kept where each module keeps them.
#pragma once

#include "boomvis/core/Canvas.h"
#include "boomvis/core/Modules.h"
#include "boomvis/core/Settings.h"

namespace vis {

// Dialog templates of the pages.
constexpr int kGeneralPage = 130;
constexpr int kAnalogPage = 122;
constexpr int kWooferTweeterPage = 107;
constexpr int kGlowPage = 126;

struct SheetLayout {
  const char* caption;  // within a properties-style title: "Properties for <caption>"
  int pageCount;
  int pages[2];  // templates in tab order
};

// The module's own page first (none for Digital), then the General VU Meter page.
SheetLayout sheetLayout(ModuleKind kind);

// A colour that a sheet lets the user choose.
struct SheetColor {
  enum Role { FadeStart, FadeFinish, Woofer, Tweeter, GlowLow, GlowHigh } role;
  int fade;  // FadeStart and FadeFinish: 0 to 3

  // What the module's drawing redoes for it: the fade (Analog) or the circle (Woofer and
  // Tweeter); Glow reads its colours every frame and needs nothing.
  int artIndex() const;
  bool needsArt() const { return role != GlowLow && role != GlowHigh; }
};

// The colour offered in the colour dialog: from the file for Analog and for Woofer and
// Tweeter, from memory for Glow.
Color currentColor(const SheetColor& which, const ModuleSettings& settings,
                   const SettingsStore& file);
// The colour taken from the dialog (after Cancel, the one it was opened with): written to the
// file's three keys for Analog and for Woofer and Tweeter, kept in memory for Glow.
void keepColor(const SheetColor& which, Color colour, ModuleSettings& settings,
               SettingsStore& file);

}  // namespace vis
