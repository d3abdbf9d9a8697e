// The per-module table.
#include "boomvis/core/Modules.h"

namespace vis {
namespace {

// The maker's credit line, mail and web addresses are settings of ours.
#define VIS_CREDITS \
  "Vantu Speakers by Vantu Software\nspeakers@vantu.example\nhttp://www.vantu.example/speakers/"

// The Digital module's caption; the other three share the next one.
constexpr char kCaptionFirst[] = "Vantu Speakers v1.0";
constexpr char kCaption[] = "Vantu Speakers v1.01";
// Digital uses its own short failure texts, and these full ones serve the other three.
constexpr char kWindowsFailure[] =
    "An error was encounted creating the windows for this plugin.\n\nThe plugin will shutdown.";
constexpr char kHookFailure[] =
    "An error was encountered trying to set a hook to capture Winamps Messages.\n\n"
    "The plugin will shutdown.";
constexpr char kDisplayFailure[] =
    "An error was encounted trying to setting up display\n\nThe plugin will shutdown.";

// Indexed by ModuleKind's value, so the entries must stay in enum order. Default fall-offs are 9,
// 6, 10 and 9; only Woofer and Tweeter shows its windows before the hook, and only Glow loads
// settings before the host.
const ModuleTraits kTraits[kModuleCount] = {
    {ModuleKind::Digital, "Digital", kCaptionFirst,
     "Digital Speakers\n\nDisplays the volume level of the lower frequencies.\n\n" VIS_CREDITS,
     "Error creating windows", "Unable to set hook", "Error setting up display", 9, false, false},
    {ModuleKind::Analog, "Analog", kCaption,
     "Analog Speakers\n\nDisplays the volume level of the lower frequencies.\n\n" VIS_CREDITS,
     kWindowsFailure, kHookFailure, kDisplayFailure, 6, false, false},
    {ModuleKind::WooferTweeter, "Woofer and Tweeter", kCaption,
     "Woofer and Tweeter\n\nDisplays the lower frequencies in the big circle (Woofer), and the "
     "higher frequencies in the small circle (Tweeter).\n\n" VIS_CREDITS,
     kWindowsFailure, kHookFailure, kDisplayFailure, 10, true, false},
    {ModuleKind::Glow, "Glow", kCaption,
     "Glow\n\nDisplays the lower half of the frequencies.  Uses color to represent the volume "
     "level.\n\n" VIS_CREDITS,
     kWindowsFailure, kHookFailure, kDisplayFailure, 9, false, true},
};

}  // namespace

// No range check is made: the kind, or the index given to the int overload, must be
// 0..kModuleCount - 1.
const ModuleTraits& traitsOf(ModuleKind kind) { return kTraits[static_cast<int>(kind)]; }

}  // namespace vis
