// A music-like spectrum sequence, the same on every build: a kick on every beat that decays,
// a slower swell, a tilt towards the low bins, and a little noise per bin; the right channel
// half a beat behind the left.
#pragma once

#include <cmath>
#include <cstdint>

namespace boomvis_bench {

constexpr int kBins = 576;
constexpr int kFramesPerBeat = 33;  // 120 beats a minute at 15 ms a frame

class MusicSpectrum {
 public:
  // Fills both rows for frame `frame`.
  void Frame(int frame, uint8_t (*rows)[kBins]) {
    for (int channel = 0; channel < 2; ++channel) {
      const int t = frame + channel * kFramesPerBeat / 2;
      const double kick = std::exp(-(t % kFramesPerBeat) / 6.0);
      const double swell = 0.35 + 0.25 * std::sin(t * 0.021);
      for (int i = 0; i < kBins; ++i) {
        const double tilt = 1.0 - static_cast<double>(i) / kBins;
        const double low = i < 72 ? kick : kick * 0.3;
        const double value = 150.0 * tilt * tilt * (swell + low) * (0.8 + 0.4 * Noise());
        rows[channel][i] = static_cast<uint8_t>(value > 255.0 ? 255.0 : value);
      }
    }
  }

 private:
  double Noise() {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) / 16777216.0;
  }
  uint32_t state_ = 12345;
};

}  // namespace boomvis_bench
