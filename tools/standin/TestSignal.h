// What the stand-in hands the visualization each frame: a fixed spectrum that tests choose, or a
// test signal that swells and fades with the music's clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Every bin below `split` holds the channel's low value, the others its high value; split -1
// means the test signal.
struct FixedSpectrum {
  uint8_t low[2] = {0, 0};
  uint8_t high[2] = {0, 0};
  int split = -1;
};

// The private message's parameters: four bin values, a byte each from the lowest (channel 0 low,
// channel 0 high, channel 1 low, channel 1 high), and the split, which is limited to the bins
// there are; a negative split is the test signal again.
FixedSpectrum UnpackSpectrum(uint32_t values, int32_t split);
// "LOW0,HIGH0,LOW1,HIGH1,SPLIT" from the command line, each value kept to its low byte; nothing
// when the text does not hold five numbers.
std::optional<FixedSpectrum> ParseSpectrum(const std::string& text);

// The bins of a channel, as many as the visualization record holds (host::kSpectrumColumns).
inline constexpr int kSpectrumBins = 576;
using SpectrumRows = unsigned char[2][kSpectrumBins];

// One frame's spectrum and waveform at a moment of the clock. The test signal: each channel's
// level swells and fades at 0.4 Hz, the right a quarter turn behind the left, with energy
// falling off towards the high bins and a ripple across them; silence (spectrum 0, waveform at
// its middle, 128) while the player does not play.
void FillSpectrum(const FixedSpectrum& fixed, bool playing, int64_t nowMs, SpectrumRows& spectrum,
                  SpectrumRows& waveform);
