// A player window that wanders: the places and sizes the stand-in moves its window through
// when asked (--wander), so that a visualization follows a player that never stands still.
#pragma once

#include <cstdint>

struct WanderRect {
  int x, y, width, height;
};

// The place of the n-th step from a home corner: every size a visualization tells apart (full
// body and bar, base and double size, widths and heights just beside the limits), a few pixels
// from the last place each time.
WanderRect WanderPlace(uint32_t step, int homeX, int homeY);
