// Command numbers of the stand-in's own menu, also sent by tests (message 273, lParam 0).
#pragma once

#include <cstdint>

inline constexpr uint32_t kStandInConfigureGeneral = 41000;  // + index of the gen_*.dll
inline constexpr uint32_t kStandInStartVis = 41100;
inline constexpr uint32_t kStandInStopVis = 41101;
inline constexpr uint32_t kStandInConfigureVis = 41102;
// Lets the visualization's library go while it is stopped.
inline constexpr uint32_t kStandInUnloadVis = 41103;

// Private messages of the stand-in's window, sent by tests.
// wParam: four bin values, one a byte from the lowest: channel 0 low, channel 0 high, channel 1
// low, channel 1 high; lParam: the first bin that takes the high values (0 to 576), or -1 for
// the test signal again. The next frame carries it.
inline constexpr uint32_t kStandInSetSpectrum = 0x8001;
// Answer: the number of frames rendered since the stand-in started.
inline constexpr uint32_t kStandInFramesRendered = 0x8002;
// Posted: the player's window thread stops answering for wParam milliseconds, as a hung player
// does; logged as "hang N" before and "hang-end" after.
inline constexpr uint32_t kStandInHang = 0x8003;
// wParam: a module index of the loaded visualization library, the one started from then on.
// Answer: 1, or 0 while the visualization runs or when the library has no such module.
inline constexpr uint32_t kStandInSelectVisModule = 0x8004;
// wParam N above 0: the window starts wandering, a move at most every N ms (--wander: 16, a
// quick drag); 0: it stops where it is. Answer: the moves made so far.
inline constexpr uint32_t kStandInWander = 0x8005;
inline constexpr uint32_t kStandInWanderPauseMs = 16;
// wParam 1: the visualization's thread holds its frames (its windows' messages are still
// handled, render is not called), 0: frames go on.
inline constexpr uint32_t kStandInHoldVis = 0x8006;
