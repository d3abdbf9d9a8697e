// The stand-in's fixed spectrum and its test signal.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/standin/TestSignal.h"

namespace {

TEST(FixedSpectrum, UnpacksOneByteAValueAndLimitsTheSplit) {
  const struct {
    uint32_t values;
    int32_t split;
    FixedSpectrum expected;
  } cases[] = {
      {0x04030201, 10, {{1, 3}, {2, 4}, 10}},
      {0xFFFFFFFF, 0, {{255, 255}, {255, 255}, 0}},
      {0, 576, {{0, 0}, {0, 0}, 576}},
      {0, 577, {{0, 0}, {0, 0}, 576}},
      {0, 100000, {{0, 0}, {0, 0}, 576}},
      {0x04030201, -1, {{1, 3}, {2, 4}, -1}},
      {0x04030201, -7, {{1, 3}, {2, 4}, -1}},
  };
  for (const auto& c : cases) {
    const FixedSpectrum f = UnpackSpectrum(c.values, c.split);
    EXPECT_EQ(f.low[0], c.expected.low[0]) << c.values << " " << c.split;
    EXPECT_EQ(f.low[1], c.expected.low[1]) << c.values << " " << c.split;
    EXPECT_EQ(f.high[0], c.expected.high[0]) << c.values << " " << c.split;
    EXPECT_EQ(f.high[1], c.expected.high[1]) << c.values << " " << c.split;
    EXPECT_EQ(f.split, c.expected.split) << c.values << " " << c.split;
  }
}

TEST(FixedSpectrum, ParsedFromTheCommandLine) {
  const std::optional<FixedSpectrum> f = ParseSpectrum("10,200,30,256,288");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->low[0], 10);
  EXPECT_EQ(f->high[0], 200);
  EXPECT_EQ(f->low[1], 30);
  EXPECT_EQ(f->high[1], 0);  // its low byte
  EXPECT_EQ(f->split, 288);
  EXPECT_EQ(ParseSpectrum("1,2,3,4,4294967295")->split, -1);  // reads as -1: the test signal
  EXPECT_FALSE(ParseSpectrum(""));
  EXPECT_FALSE(ParseSpectrum("1,2,3,4"));
  EXPECT_FALSE(ParseSpectrum("a,2,3,4,5"));
}

TEST(FixedSpectrum, FillsEveryBinBelowTheSplitLowAndTheRestHigh) {
  SpectrumRows spectrum, waveform;
  FillSpectrum(UnpackSpectrum(0x04030201, 100), true, 12345, spectrum, waveform);
  for (int i = 0; i < kSpectrumBins; ++i) {
    EXPECT_EQ(spectrum[0][i], i < 100 ? 1 : 2) << i;
    EXPECT_EQ(spectrum[1][i], i < 100 ? 3 : 4) << i;
    EXPECT_EQ(waveform[0][i], 128);
    EXPECT_EQ(waveform[1][i], 128);
  }
}

TEST(TestSignal, SilentWhileThePlayerDoesNotPlay) {
  SpectrumRows spectrum, waveform;
  FillSpectrum(FixedSpectrum{}, false, 1000, spectrum, waveform);
  for (int channel = 0; channel < 2; ++channel) {
    EXPECT_TRUE(std::all_of(spectrum[channel], spectrum[channel] + kSpectrumBins,
                            [](unsigned char v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(waveform[channel], waveform[channel] + kSpectrumBins,
                            [](unsigned char v) { return v == 128; }));
  }
}

int Sum(const unsigned char* row) {
  int sum = 0;
  for (int i = 0; i < kSpectrumBins; ++i) sum += row[i];
  return sum;
}

TEST(TestSignal, ChannelsSwellAndFadeAQuarterTurnApart) {
  SpectrumRows spectrum, waveform;
  // At t = 0 the left channel is half up and rising, the right at its top; 0.625 s later (a
  // quarter of the 2.5 s swell) the left is at its top and the right half down.
  FillSpectrum(FixedSpectrum{}, true, 0, spectrum, waveform);
  EXPECT_GT(Sum(spectrum[1]), Sum(spectrum[0]));
  EXPECT_EQ(spectrum[1][0], 191);  // 255 at full level and no tilt, times the ripple, 0.75 there
  FillSpectrum(FixedSpectrum{}, true, 625, spectrum, waveform);
  EXPECT_GT(Sum(spectrum[0]), Sum(spectrum[1]));
  // 1.25 s after that the left is silent.
  FillSpectrum(FixedSpectrum{}, true, 1875, spectrum, waveform);
  EXPECT_LE(*std::max_element(spectrum[0], spectrum[0] + kSpectrumBins), 1);
}

TEST(TestSignal, EnergyFallsTowardsTheHighBins) {
  SpectrumRows spectrum, waveform;
  FillSpectrum(FixedSpectrum{}, true, 625, spectrum, waveform);
  const int quarter = kSpectrumBins / 4;
  int previous = 1 << 30;
  for (int part = 0; part < 4; ++part) {
    int sum = 0;
    for (int i = part * quarter; i < (part + 1) * quarter; ++i) sum += spectrum[0][i];
    EXPECT_LT(sum, previous) << "quarter " << part;
    previous = sum;
  }
  // The waveform swings around its middle while the music plays.
  EXPECT_NE(*std::max_element(waveform[0], waveform[0] + kSpectrumBins), 128);
  EXPECT_NE(*std::min_element(waveform[0], waveform[0] + kSpectrumBins), 128);
}

}  // namespace
