// The sound message's level arithmetic: the stated edge cases and an exact reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "tandemix/core/SoundLevels.h"

namespace {

TEST(SoundLevels, StatedCases) {
  const struct {
    uint16_t volume, balance, left, right;
  } cases[] = {
      {0, 100, 65535, 65534}, {0, 0, 65535, 0},         {0, 200, 0, 65535},
      {50, 100, 32768, 32768}, {0, 50, 65535, 32768},   {30, 100, 45874, 45874},
      {100, 100, 0, 0},       {100, 0, 0, 0},           {100, 200, 0, 0},
  };
  for (const auto& c : cases) {
    const SoundLevels levels = ComputeSoundLevels(c.volume, c.balance);
    EXPECT_EQ(levels.left, c.left) << "V=" << c.volume << " B=" << c.balance;
    EXPECT_EQ(levels.right, c.right) << "V=" << c.volume << " B=" << c.balance;
  }
}

TEST(SoundLevels, PositionsBeyondTheirRangesCountAsTheEnds) {
  const struct {
    uint16_t volume, balance;
    uint16_t sameAsVolume, sameAsBalance;
  } cases[] = {
      {101, 100, 100, 100}, {65535, 0, 100, 0},  {0, 201, 0, 200},
      {30, 65535, 30, 200}, {200, 300, 100, 200},
  };
  for (const auto& c : cases) {
    const SoundLevels got = ComputeSoundLevels(c.volume, c.balance);
    const SoundLevels end = ComputeSoundLevels(c.sameAsVolume, c.sameAsBalance);
    EXPECT_EQ(got.left, end.left) << "V=" << c.volume << " B=" << c.balance;
    EXPECT_EQ(got.right, end.right) << "V=" << c.volume << " B=" << c.balance;
  }
  // The ends themselves, for the comparisons above to mean something.
  EXPECT_EQ(DeviceVolume(ComputeSoundLevels(100, 100)), 0u);
  EXPECT_EQ(DeviceVolume(ComputeSoundLevels(0, 200)), 0xFFFF0000u);
}

TEST(SoundLevels, DeviceVolumeHasLeftLowAndRightHigh) {
  EXPECT_EQ(DeviceVolume({0x1234, 0xABCD}), 0xABCD1234u);
  EXPECT_EQ(DeviceVolume({65535, 0}), 0x0000FFFFu);
}

// Nearest integer to n / d (d > 0), halves to even, computed exactly.
int64_t RoundHalfEven(int64_t n, int64_t d) {
  int64_t q = n / d;
  int64_t r = n % d;
  if (r < 0) {
    q -= 1;
    r += d;
  }
  if (2 * r > d || (2 * r == d && (q & 1) != 0)) ++q;
  return q;
}

// The stated arithmetic done in exact fractions: (100 - V) * 65535 / 100 and
// (200 - B) * L / 200. Where the exact value is a half, 64-bit floating point lands on that
// half too, so both must agree everywhere; a product kept in wider registers would not.
SoundLevels Reference(uint16_t volume, uint16_t balance) {
  volume = std::min<uint16_t>(volume, 100);
  balance = std::min<uint16_t>(balance, 200);
  const uint16_t level = static_cast<uint16_t>(RoundHalfEven((100 - int64_t{volume}) * 65535, 100));
  const uint16_t leftShare = static_cast<uint16_t>(RoundHalfEven((200 - int64_t{balance}) * level, 200));
  const uint16_t rightShare = static_cast<uint16_t>(level - leftShare);
  const uint16_t least = leftShare < rightShare ? leftShare : rightShare;
  return {static_cast<uint16_t>(leftShare + least), static_cast<uint16_t>(rightShare + least)};
}

void ExpectMatchesReference(uint16_t volume, uint16_t balance) {
  const SoundLevels got = ComputeSoundLevels(volume, balance);
  const SoundLevels want = Reference(volume, balance);
  ASSERT_EQ(got.left, want.left) << "V=" << volume << " B=" << balance;
  ASSERT_EQ(got.right, want.right) << "V=" << volume << " B=" << balance;
}

TEST(SoundLevels, MatchesExactArithmeticOverTheTrackerRanges) {
  for (int volume = 0; volume <= 100; ++volume) {
    for (int balance = 0; balance <= 200; ++balance) {
      ExpectMatchesReference(static_cast<uint16_t>(volume), static_cast<uint16_t>(balance));
    }
  }
}

TEST(SoundLevels, MatchesExactArithmeticForAnyPositions) {
  for (int value = 0; value <= 65535; value += 7) {
    ExpectMatchesReference(static_cast<uint16_t>(value), 100);
    ExpectMatchesReference(30, static_cast<uint16_t>(value));
    ExpectMatchesReference(static_cast<uint16_t>(value), static_cast<uint16_t>(65535 - value));
  }
}

}  // namespace
