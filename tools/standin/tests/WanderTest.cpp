// The wandering player's places: every size the visualization tells apart, and a new place
// every step.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "tools/standin/Wander.h"

namespace {

TEST(Wander, EightStepsPassEverySizeTheSpeakersTellApart) {
  std::set<std::pair<int, int>> sizes;
  for (uint32_t step = 0; step < 8; ++step) {
    const WanderRect r = WanderPlace(step, 100, 100);
    sizes.insert({r.width, r.height});
  }
  // Full and bar, base and double size, and each limit from both sides.
  for (const auto& size : {std::pair<int, int>{275, 116}, {550, 232}, {275, 14}, {550, 28},
                           {549, 116}, {275, 115}, {274, 116}, {550, 116}}) {
    EXPECT_EQ(sizes.count(size), 1u) << size.first << "x" << size.second;
  }
}

TEST(Wander, EveryStepMovesAndStaysNearHome) {
  for (uint32_t step = 0; step < 1000; ++step) {
    const WanderRect a = WanderPlace(step, 200, 300);
    const WanderRect b = WanderPlace(step + 1, 200, 300);
    EXPECT_TRUE(a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height) << step;
    EXPECT_GE(a.x, 200);
    EXPECT_LE(a.x, 218);
    EXPECT_GE(a.y, 300);
    EXPECT_LE(a.y, 308);
  }
  // Steps past the counter's wrap keep going.
  EXPECT_EQ(WanderPlace(0xFFFFFFFFu, 0, 0).width, WanderPlace(7, 0, 0).width);
}

}  // namespace
