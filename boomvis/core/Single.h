// Single-precision results on every target, and levels turned into counts with them.
#pragma once

namespace vis {

// The i686 build computes on the x87 unit, which may keep a float expression in an 80-bit
// register; storing through a volatile rounds it to a true single-precision value, so a level
// truncated to a lamp or pixel count comes out the same on every build.
inline float Single(float value) {
  volatile float stored = value;
  return stored;
}

// A level 0..1 as a count 0..most: the single-precision product truncated toward zero.
inline int truncatedCount(float level, int most) {
  const int count = static_cast<int>(Single(level * static_cast<float>(most)));
  return count < 0 ? 0 : count > most ? most : count;
}

}  // namespace vis
