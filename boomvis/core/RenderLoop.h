// One frame for the modules with one level per window: left, then right, each through the
// fall-off against its previous level, drawn, and kept as the next frame's previous level.
#pragma once

#include "boomvis/core/LevelMeter.h"
#include "boomvis/core/SpeakerState.h"

namespace vis {

template <typename DrawLevel>
void drawBothWindows(const ChannelLevels& levels, int32_t fallOff, SpeakerState& state,
                     DrawLevel&& drawLevel) {
  for (Side side : {Side::Left, Side::Right}) {
    const Slot slot = slotOf(side);
    const float previous = state.previous(slot);
    const float level = applyFallOff(levels[static_cast<int>(side)], previous, fallOff);
    drawLevel(side, level, previous);
    state.setPrevious(slot, level);
  }
}

}  // namespace vis
