// The sheets' table and their colour choices.
#include "boomvis/core/SettingsSheets.h"

namespace vis {

// Every kind takes its caption from its traits. Only the first pageCount entries of pages are
// used, so Digital, and any kind without its own case, gives a single General page and leaves a 0
// in the unused slot.
SheetLayout sheetLayout(ModuleKind kind) {
  const char* caption = traitsOf(kind).caption;
  switch (kind) {
    case ModuleKind::Analog:
      return {caption, 2, {kAnalogPage, kGeneralPage}};
    case ModuleKind::WooferTweeter:
      return {caption, 2, {kWooferTweeterPage, kGeneralPage}};
    case ModuleKind::Glow:
      return {caption, 2, {kGlowPage, kGeneralPage}};
    case ModuleKind::Digital:
    default:
      return {caption, 1, {kGeneralPage, 0}};
  }
}

// Fade roles give their fade number, 0 to 3. Woofer gives 0 and Tweeter gives 1, the values of
// Circle. Glow roles give 0, which needsArt marks as unused.
int SheetColor::artIndex() const {
  switch (role) {
    case FadeStart:
    case FadeFinish:
      return fade;
    case Woofer:
      return static_cast<int>(Circle::Woofer);
    case Tweeter:
      return static_cast<int>(Circle::Tweeter);
    default:
      return 0;
  }
}

// Fade and circle colours are read from the file on each call, so a colour that keepColor just
// wrote is offered the next time. A role outside the cases reads highColor.
Color currentColor(const SheetColor& which, const ModuleSettings& settings,
                   const SettingsStore& file) {
  switch (which.role) {
    case SheetColor::FadeStart:
      return readColorFade(file, which.fade).startColor;
    case SheetColor::FadeFinish:
      return readColorFade(file, which.fade).finishColor;
    case SheetColor::Woofer:
      return readCircleColor(file, Circle::Woofer);
    case SheetColor::Tweeter:
      return readCircleColor(file, Circle::Tweeter);
    case SheetColor::GlowLow:
      return settings.lowColor;
    case SheetColor::GlowHigh:
    default:
      return settings.highColor;
  }
}

// Fade and circle colours are written to the store at once. Glow's colours change only the
// settings passed in. A role outside the cases changes nothing.
void keepColor(const SheetColor& which, Color colour, ModuleSettings& settings,
               SettingsStore& file) {
  switch (which.role) {
    case SheetColor::FadeStart:
      writeFadeColor(file, which.fade, FadeEnd::Start, colour);
      break;
    case SheetColor::FadeFinish:
      writeFadeColor(file, which.fade, FadeEnd::Finish, colour);
      break;
    case SheetColor::Woofer:
      writeCircleColor(file, Circle::Woofer, colour);
      break;
    case SheetColor::Tweeter:
      writeCircleColor(file, Circle::Tweeter, colour);
      break;
    case SheetColor::GlowLow:
      settings.lowColor = colour;
      break;
    case SheetColor::GlowHigh:
      settings.highColor = colour;
      break;
  }
}

}  // namespace vis
