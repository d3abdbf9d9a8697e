// The level meter: spectrum bytes to one loudness level per channel (or per woofer and
// tweeter), with gain, linear or logarithmic scale, and a limited rate of fall.
#pragma once

#include <array>
#include <cstdint>

namespace vis {

constexpr int kSpectrumBins = 576;
constexpr int kMeteredBins = 288;  // only the lower half counts for one level per channel

struct LevelSettings {
  int32_t fallOff;    // hundredths of full scale a shown level may drop per frame
  int32_t amplitude;  // gain: 100 / (100 - amplitude)
  int32_t logScale;   // 0 linear, anything else logarithmic
};

// The spectrum rows the player hands over, of which the first channelCount are valid.
struct Spectrum {
  const uint8_t (*rows)[kSpectrumBins];
  int32_t channelCount;
};

using ChannelLevels = std::array<float, 2>;  // channel 0, channel 1
struct SplitLevels {
  ChannelLevels woofer;
  ChannelLevels tweeter;
};

// A non-negative raised average to a level 0..1.
float scaleLevel(float value, int32_t logScale);

ChannelLevels computeLevels(const Spectrum& spectrum, const LevelSettings& settings);

// Woofer averages bins 0 .. split - 1, tweeter bins split .. 575.
SplitLevels computeSplitLevels(const Spectrum& spectrum, const LevelSettings& settings,
                               int32_t split);

// Rises are immediate; any drop falls by the whole step, never below 0.
float applyFallOff(float level, float previous, int32_t fallOff);

}  // namespace vis
