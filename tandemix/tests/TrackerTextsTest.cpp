// The Volume and Balance column texts of the client list.
#include <gtest/gtest.h>

#include "tandemix/core/TrackerTexts.h"

namespace {

// VolumeText gives 100 minus the position, so 30 reads "70%", and both ends, 0 and 100, are
// checked.
TEST(TrackerTexts, VolumeIsWhatRemainsOfFullVolume) {
  const struct {
    int position;
    const char* text;
  } cases[] = {{0, "100%"}, {30, "70%"}, {99, "1%"}, {100, "0%"}};
  for (const auto& c : cases) EXPECT_EQ(VolumeText(c.position), c.text) << c.position;
}

// Position 100 is the centre. Below it the text is 100 minus the position toward Left (40 gives
// "60% Left"), and above it the position minus 100 toward Right (150 gives "50% Right").
TEST(TrackerTexts, BalanceIsCentreOrTheShareTowardsOneSide) {
  const struct {
    int position;
    const char* text;
  } cases[] = {{100, "Center"}, {0, "100% Left"}, {99, "1% Left"}, {40, "60% Left"},
               {101, "1% Right"}, {150, "50% Right"}, {200, "100% Right"}};
  for (const auto& c : cases) EXPECT_EQ(BalanceText(c.position), c.text) << c.position;
}

}  // namespace
