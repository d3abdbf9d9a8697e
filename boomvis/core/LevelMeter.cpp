// The level meter in single precision.
#include "boomvis/core/LevelMeter.h"

#include <algorithm>
#include <cmath>

#include "boomvis/core/Single.h"

namespace vis {
namespace {

constexpr float kLinearScale = 0.003921569f;  // 1/255

// At most two rows are read; a negative count reads none and leaves both levels at 0.
int32_t ValidRows(int32_t channelCount) { return std::clamp<int32_t>(channelCount, 0, 2); }

// The range is clamped into the row, so a reversed or out-of-row range sums to 0.
uint32_t SumBins(const uint8_t* row, int32_t first, int32_t end) {
  first = std::clamp(first, 0, kSpectrumBins);
  end = std::clamp(end, first, kSpectrumBins);
  uint32_t sum = 0;
  for (int32_t i = first; i < end; ++i) sum += row[i];
  return sum;
}

// Amplitude 50 gives 0.5, which halves the divisor and doubles the level; amplitude 100 gives 0,
// which DivisorOrOne turns into 1.
float GainFactor(int32_t amplitude) { return Single(static_cast<float>(100 - amplitude) * 0.01f); }

float DivisorOrOne(float divisor) { return divisor == 0.0f ? 1.0f : divisor; }

}  // namespace

float scaleLevel(float value, int32_t logScale) {
  float level;
  if (logScale != 0) {
    // Log base 255: an average of 255 maps to 1, and values below 1 map to 0 rather than to a
    // negative log.
    level = value < 1.0f ? 0.0f : Single(std::log(value) / std::log(255.0f));
  } else {
    level = Single(value * kLinearScale);
  }
  return level > 1.0f ? 1.0f : level;
}

ChannelLevels computeLevels(const Spectrum& spectrum, const LevelSettings& settings) {
  // Example: amplitude 50 and every bin at 100 give 28800 / 144 = 200, a linear level of about
  // 0.78.
  const float divisor = DivisorOrOne(Single(GainFactor(settings.amplitude) * kMeteredBins));
  ChannelLevels levels = {0.0f, 0.0f};
  const int32_t rows = ValidRows(spectrum.channelCount);
  for (int32_t r = 0; r < rows; ++r) {
    const float sum = static_cast<float>(SumBins(spectrum.rows[r], 0, kMeteredBins));
    levels[r] = scaleLevel(Single(sum / divisor), settings.logScale);
  }
  // With one channel, both windows show it.
  if (rows == 1) levels[1] = levels[0];
  return levels;
}

SplitLevels computeSplitLevels(const Spectrum& spectrum, const LevelSettings& settings,
                               int32_t split) {
  const float factor = GainFactor(settings.amplitude);
  const float wooferDivisor = DivisorOrOne(Single(factor * static_cast<float>(split)));
  // Each band's divisor uses its own bin count, so both levels are averages.
  const float tweeterDivisor =
      DivisorOrOne(Single(factor * static_cast<float>(kSpectrumBins - split)));
  SplitLevels levels = {{0.0f, 0.0f}, {0.0f, 0.0f}};
  const int32_t rows = ValidRows(spectrum.channelCount);
  for (int32_t r = 0; r < rows; ++r) {
    const float low = static_cast<float>(SumBins(spectrum.rows[r], 0, split));
    const float high = static_cast<float>(SumBins(spectrum.rows[r], split, kSpectrumBins));
    levels.woofer[r] = scaleLevel(Single(low / wooferDivisor), settings.logScale);
    levels.tweeter[r] = scaleLevel(Single(high / tweeterDivisor), settings.logScale);
  }
  if (rows == 1) {
    levels.woofer[1] = levels.woofer[0];
    levels.tweeter[1] = levels.tweeter[0];
  }
  return levels;
}

float applyFallOff(float level, float previous, int32_t fallOff) {
  // A drop always moves by the whole step: fallOff 9 and previous 0.5 give 0.41, whatever lower
  // level came in.
  if (level < previous) level = Single(previous - Single(static_cast<float>(fallOff) * 0.01f));
  return level < 0.0f ? 0.0f : level;
}

}  // namespace vis
