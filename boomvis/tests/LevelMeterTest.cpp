// The level meter: scale, gain, clamping, channel copy, split ranges and the fall-off rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "boomvis/core/LevelMeter.h"

using namespace vis;

namespace {

// Two channel rows of kSpectrumBins bytes each, all starting at zero. Fill sets the bins from
// first up to but not including end.
struct Rows {
  uint8_t data[2][kSpectrumBins] = {};
  void Fill(int row, int first, int end, uint8_t value) {
    std::memset(&data[row][first], value, end - first);
  }
  // The channel count is passed as given, so tests can ask for 0, 1 or more channels than the two
  // rows.
  Spectrum Of(int32_t channels) const { return {data, channels}; }
};

// Fall-off 9 and amplitude 50, on the log scale and on the linear one.
constexpr LevelSettings kLog50 = {9, 50, 1};
constexpr LevelSettings kLinear50 = {9, 50, 0};

// All-zero rows give zero on both scales; the log scale does not take the logarithm of zero.
TEST(VisLevelMeter, SilenceIsZeroOnBothScales) {
  Rows rows;
  for (const LevelSettings& s : {kLog50, kLinear50}) {
    const ChannelLevels levels = computeLevels(rows.Of(2), s);
    EXPECT_EQ(levels[0], 0.0f);
    EXPECT_EQ(levels[1], 0.0f);
  }
}

// The gain divides the average by 1 - amplitude/100: 50 doubles it, 75 multiplies it by four, and
// 1 divides it by 0.99. The linear scale divides by 255 and the log scale takes ln x / ln 255,
// both clamped to 1.
TEST(VisLevelMeter, RaisedAverageOnEachScale) {
  const struct {
    uint8_t bin;
    int32_t amplitude, logScale;
    float level;
  } cases[] = {
      {64, 50, 0, 0.50196f},  // average 64 doubled: 128 / 255
      {64, 50, 1, 0.87562f},  // ln 128 / ln 255
      {128, 50, 0, 1.0f},     // 256 clamps
      {128, 50, 1, 1.0f},
      {255, 50, 1, 1.0f},
      {16, 75, 1, 0.75053f},  // times four: ln 64 / ln 255
      {255, 1, 0, 1.0f},      // 255 / 0.99: just above full scale
      {100, 1, 0, 0.39612f},  // 100 / 0.99 / 255
      {1, 100, 1, 1.0f},      // divisor 1: a bin sum of 288 is full scale
      {1, 100, 0, 1.0f},
      {0, 100, 0, 0.0f},
  };
  // Both rows get the same bins, so the second channel must equal the first.
  for (const auto& c : cases) {
    Rows rows;
    rows.Fill(0, 0, kMeteredBins, c.bin);
    rows.Fill(1, 0, kMeteredBins, c.bin);
    const ChannelLevels levels = computeLevels(rows.Of(2), {9, c.amplitude, c.logScale});
    EXPECT_NEAR(levels[0], c.level, 1e-4) << int(c.bin) << " " << c.amplitude << " " << c.logScale;
    EXPECT_LE(levels[0], 1.0f);
    EXPECT_EQ(levels[1], levels[0]);
  }
}

// Only bins below kMeteredBins count, averaged over all 144 of them. Row 0 has values only above
// that range and reads 0. Row 1's single bin of 255 averages 255 / 144 before the /255 scale.
TEST(VisLevelMeter, OnlyTheLowerHalfCounts) {
  Rows rows;
  rows.Fill(0, kMeteredBins, kSpectrumBins, 255);
  rows.Fill(1, kMeteredBins - 1, kMeteredBins, 255);  // one bin: 255 / 144
  const ChannelLevels levels = computeLevels(rows.Of(2), kLinear50);
  EXPECT_EQ(levels[0], 0.0f);
  EXPECT_NEAR(levels[1], 255.0f / 144.0f / 255.0f, 1e-6);
}

// Fifty bins of 1 average 50 / 144 = 0.35, which is below 1. Its logarithm would be negative, so
// the log scale shows 0 while the linear scale keeps the small value.
TEST(VisLevelMeter, AverageBelowOneIsZeroOnlyOnTheLogScale) {
  Rows rows;
  rows.Fill(0, 0, 50, 1);  // 50 / 144 = 0.35
  EXPECT_EQ(computeLevels(rows.Of(1), kLog50)[0], 0.0f);
  EXPECT_NEAR(computeLevels(rows.Of(1), kLinear50)[0], 50.0f / 144.0f / 255.0f, 1e-7);
}

// One channel reads only row 0 (64 doubled) and copies it to both levels. Two channels read row 1
// as well: 16 doubled gives 32 / 255. A count of zero or below gives silence on both channels.
TEST(VisLevelMeter, ChannelCountDecidesTheRowsRead) {
  Rows rows;
  rows.Fill(0, 0, kMeteredBins, 64);
  rows.Fill(1, 0, kMeteredBins, 16);
  const ChannelLevels one = computeLevels(rows.Of(1), kLinear50);
  EXPECT_NEAR(one[0], 0.50196f, 1e-4);
  EXPECT_EQ(one[1], one[0]);
  const ChannelLevels two = computeLevels(rows.Of(2), kLinear50);
  EXPECT_NEAR(two[1], 32.0f / 255.0f, 1e-5);
  for (int32_t none : {0, -1}) {
    const ChannelLevels levels = computeLevels(rows.Of(none), kLinear50);
    EXPECT_EQ(levels[0], 0.0f);
    EXPECT_EQ(levels[1], 0.0f);
  }
  // More channels than rows: the two rows only.
  EXPECT_EQ(computeLevels(rows.Of(5), kLinear50), two);
}

// Any nonzero log setting, such as 7, picks the log scale. On that scale a value at or below 1
// gives 0, and 255 gives 1.
TEST(VisLevelMeter, ScaleLevelClampsAndGuardsTheLogarithm) {
  EXPECT_EQ(scaleLevel(0.5f, 1), 0.0f);
  EXPECT_EQ(scaleLevel(1.0f, 1), 0.0f);
  EXPECT_NEAR(scaleLevel(255.0f, 1), 1.0f, 1e-6);
  EXPECT_EQ(scaleLevel(1000.0f, 1), 1.0f);
  EXPECT_EQ(scaleLevel(1000.0f, 0), 1.0f);
  EXPECT_NEAR(scaleLevel(0.5f, 0), 0.5f / 255.0f, 1e-7);
  EXPECT_NEAR(scaleLevel(128.0f, 7), std::log(128.0f) / std::log(255.0f), 1e-6);
}

// Split 72 averages bins 0 to 71 for the woofer and the remaining 504 for the tweeter, each
// divided by 0.5 for amplitude 50. Row 1's single tweeter bin therefore gives 255 / 252 before the
// /255 scale.
TEST(VisLevelMeter, SplitAveragesEachRangeRaisedByTheGain) {
  Rows rows;
  rows.Fill(0, 0, 72, 64);              // woofer: 64 doubled
  rows.Fill(0, 72, kSpectrumBins, 16);  // tweeter: 16 doubled
  rows.Fill(1, 0, 72, 0);
  rows.Fill(1, 72, 73, 255);            // one tweeter bin: 255 / (0.5 * 504)
  const SplitLevels levels = computeSplitLevels(rows.Of(2), kLinear50, 72);
  EXPECT_NEAR(levels.woofer[0], 128.0f / 255.0f, 1e-5);
  EXPECT_NEAR(levels.tweeter[0], 32.0f / 255.0f, 1e-5);
  EXPECT_EQ(levels.woofer[1], 0.0f);
  EXPECT_NEAR(levels.tweeter[1], 255.0f / 252.0f / 255.0f, 1e-6);

  // With one channel, channel 0 of each range is copied to channel 1.
  const SplitLevels mono = computeSplitLevels(rows.Of(1), kLinear50, 72);
  EXPECT_EQ(mono.woofer[1], mono.woofer[0]);
  EXPECT_EQ(mono.tweeter[1], mono.tweeter[0]);
}

// An empty range reads 0. The other range holds every bin at 200, doubled to 400, and clamps to 1.
TEST(VisLevelMeter, SplitAtTheEndsEmptiesOneRange) {
  Rows rows;
  rows.Fill(0, 0, kSpectrumBins, 200);
  rows.Fill(1, 0, kSpectrumBins, 200);
  const SplitLevels low = computeSplitLevels(rows.Of(2), kLinear50, 0);
  EXPECT_EQ(low.woofer[0], 0.0f);
  EXPECT_EQ(low.tweeter[0], 1.0f);
  const SplitLevels high = computeSplitLevels(rows.Of(2), kLinear50, kSpectrumBins);
  EXPECT_EQ(high.woofer[0], 1.0f);
  EXPECT_EQ(high.tweeter[0], 0.0f);
  // Out of the slider's reach: still no read outside the rows.
  EXPECT_EQ(computeSplitLevels(rows.Of(2), kLinear50, 900).tweeter[0], 0.0f);
  // A split past either end acts as that end: 900 empties the tweeter and -3 empties the woofer.
  EXPECT_EQ(computeSplitLevels(rows.Of(2), kLinear50, -3).woofer[0], 0.0f);
}

// Below the previous value the shown level drops by exactly fallOff/100, even past the new level:
// 0.8 - 0.09 = 0.71, and 1.0 - 0.25 = 0.75. It never goes below zero, and an equal or higher level
// is shown at once.
TEST(VisLevelMeter, FallOffSequence) {
  const struct {
    float level, previous;
    int32_t fallOff;
    float shown;
  } cases[] = {
      {0.1f, 0.8f, 9, 0.71f},   // a big drop falls by one step
      {0.75f, 0.71f, 9, 0.75f}, // rises are immediate
      {0.79f, 0.8f, 9, 0.71f},  // a small drop still falls the whole step
      {0.0f, 0.05f, 9, 0.0f},   // never below zero
      {0.0f, 0.8f, 0, 0.8f},    // fall-off 0 never falls
      {0.0f, 1.0f, 25, 0.75f},
      {0.5f, 0.5f, 9, 0.5f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(applyFallOff(c.level, c.previous, c.fallOff), c.shown, 1e-6)
        << c.level << " after " << c.previous;
  }
}

}  // namespace
