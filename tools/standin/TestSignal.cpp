// The stand-in's fixed spectrum and test signal.
#include "tools/standin/TestSignal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Pi to double precision, for the phases of the test signal's sines.
constexpr double kPi = 3.14159265358979323846;

}  // namespace

// For 0x04030201 the bytes 01, 02, 03, 04 land in low[0], high[0], low[1], high[1], giving low =
// {1, 3} and high = {2, 4}; a split of 577 becomes 576, and -7 becomes -1.
FixedSpectrum UnpackSpectrum(uint32_t values, int32_t split) {
  FixedSpectrum f;
  f.low[0] = static_cast<uint8_t>(values);
  f.high[0] = static_cast<uint8_t>(values >> 8);
  f.low[1] = static_cast<uint8_t>(values >> 16);
  f.high[1] = static_cast<uint8_t>(values >> 24);
  f.split = split < 0 ? -1 : std::min<int>(split, kSpectrumBins);
  return f;
}

std::optional<FixedSpectrum> ParseSpectrum(const std::string& text) {
  unsigned v[5];
  // All five numbers must convert, or there is no spectrum; each is masked to its low byte below,
  // so 256 becomes 0, and a fifth value of 4294967295 casts to -1 and so selects the test signal.
  if (std::sscanf(text.c_str(), "%u,%u,%u,%u,%u", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5) {
    return std::nullopt;
  }
  return UnpackSpectrum((v[0] & 255) | (v[1] & 255) << 8 | (v[2] & 255) << 16 | (v[3] & 255) << 24,
                        static_cast<int32_t>(v[4]));
}

void FillSpectrum(const FixedSpectrum& fixed, bool playing, int64_t nowMs, SpectrumRows& spectrum,
                  SpectrumRows& waveform) {
  // A fixed spectrum ignores both the playing state and the clock.
  if (fixed.split >= 0) {
    for (int channel = 0; channel < 2; ++channel) {
      for (int i = 0; i < kSpectrumBins; ++i) {
        spectrum[channel][i] = i < fixed.split ? fixed.low[channel] : fixed.high[channel];
        waveform[channel][i] = 128;
      }
    }
    return;
  }
  const double t = nowMs / 1000.0;
  for (int channel = 0; channel < 2; ++channel) {
    // Level runs from 0 to 1 with a 2.5 s period; at t = 0 channel 0 sits at 0.5 and channel 1,
    // shifted by pi/2, at 1.0.
    const double level = playing ? 0.5 + 0.5 * std::sin(2 * kPi * 0.4 * t + channel * kPi / 2)
                                 : 0.0;
    for (int i = 0; i < kSpectrumBins; ++i) {
      // Squared below, the tilt falls from 1 at bin 0 towards 0 at the last bin, and the ripple
      // stays between 0.5 and 1.0; channel 1's bin 0 at t = 0 is 255 * 1 * 1 * 0.75 = 191.
      const double tilt = 1.0 - static_cast<double>(i) / kSpectrumBins;
      const double ripple = 0.75 + 0.25 * std::sin(i * 0.21 + t * 3.0);
      spectrum[channel][i] = static_cast<unsigned char>(
          std::clamp(255.0 * level * tilt * tilt * ripple, 0.0, 255.0));
      // 128 plus or minus at most 100 keeps every sample within 28..228, inside an unsigned char.
      waveform[channel][i] = static_cast<unsigned char>(
          playing ? 128 + 100 * level * std::sin(i * 0.3 + t * 40) : 128);
    }
  }
}
