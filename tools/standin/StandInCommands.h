// Command numbers of the stand-in's own menu, also sent by tests (message 273, lParam 0).
#pragma once

#include <cstdint>

inline constexpr uint32_t kStandInConfigureGeneral = 41000;  // + index of the gen_*.dll
inline constexpr uint32_t kStandInStartVis = 41100;
inline constexpr uint32_t kStandInStopVis = 41101;
inline constexpr uint32_t kStandInConfigureVis = 41102;
