// A player window that wanders.
#include "tools/standin/Wander.h"

namespace {

struct Size {
  int width, height;
};

// Sizes cycle by step modulo 8 while the offsets cycle modulo 7 and 5, so a place and size pair
// recurs only after 280 steps.
constexpr Size kSizes[] = {
    {275, 116}, {550, 232}, {275, 14}, {550, 28}, {549, 116}, {275, 115}, {274, 116}, {550, 116},
};
constexpr uint32_t kSizeCount = sizeof kSizes / sizeof kSizes[0];

}  // namespace

WanderRect WanderPlace(uint32_t step, int homeX, int homeY) {
  const Size size = kSizes[step % kSizeCount];
  return {homeX + static_cast<int>(step % 7) * 3, homeY + static_cast<int>(step % 5) * 2,
          size.width, size.height};
}
