// The four modules and what sets each apart on the shared frame: names, texts, defaults,
// geometry rule and the order of its start-up steps.
#pragma once

#include <cstdint>

namespace vis {

enum class ModuleKind : int { Digital = 0, Analog = 1, WooferTweeter = 2, Glow = 3 };
constexpr int kModuleCount = 4;

struct ModuleTraits {
  ModuleKind kind;
  const char* descriptionText;  // also the window class and the settings section
  const char* caption;          // about and failure boxes
  const char* aboutText;
  const char* windowsFailure;
  const char* hookFailure;
  const char* displayFailure;
  int32_t defaultFallOff;
  bool showBeforeHook;      // windows shown and the player brought forward before the hook
  bool settingsBeforeHost;  // settings loaded before the player window is copied
};

const ModuleTraits& traitsOf(ModuleKind kind);
inline const ModuleTraits& traitsOf(int index) { return traitsOf(static_cast<ModuleKind>(index)); }

}  // namespace vis
