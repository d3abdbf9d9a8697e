// Single-precision results on every target.
#pragma once

namespace vis {

// The i686 build computes on the x87 unit, which may keep a float expression in an 80-bit
// register; storing through a volatile rounds it to a true single-precision value, so a level
// truncated to a lamp or pixel count comes out the same on every build.
inline float Single(float value) {
  volatile float stored = value;
  return stored;
}

}  // namespace vis
