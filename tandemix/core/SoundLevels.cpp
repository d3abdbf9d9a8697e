// The level arithmetic of a sound message, in 64-bit floating point with halves to even.
#include "tandemix/core/SoundLevels.h"

#include <cmath>

namespace {

constexpr uint16_t kSilent = 100;
constexpr uint16_t kFullyRight = 200;

// On x87 (the i686 build) a product may be kept in an 80-bit register, depending on the
// compiler and the precision control; 4587450 * 0.01 (45874.5 in double, a little above it
// in 80 bits) would then round the other way. Storing through a volatile makes every product
// a true 64-bit double on every target.
double AsDouble(double value) {
  volatile double stored = value;
  return stored;
}

// Nearest integer, halves to the even neighbour (the default rounding mode), kept to 16 bits.
uint16_t RoundTo16Bits(double value) {
  return static_cast<uint16_t>(static_cast<int64_t>(std::nearbyint(value)));
}

}  // namespace

SoundLevels ComputeSoundLevels(uint16_t volume, uint16_t balance) {
  if (volume > kSilent) volume = kSilent;
  if (balance > kFullyRight) balance = kFullyRight;
  const uint16_t level = RoundTo16Bits(AsDouble(AsDouble((100.0 - volume) * 65535.0) * 0.01));
  const uint16_t leftShare =
      RoundTo16Bits(AsDouble(AsDouble((100.0 - AsDouble(balance * 0.5)) * level) * 0.01));
  const uint16_t rightShare = static_cast<uint16_t>(level - leftShare);
  const uint16_t least = leftShare < rightShare ? leftShare : rightShare;
  return SoundLevels{static_cast<uint16_t>(leftShare + least),
                     static_cast<uint16_t>(rightShare + least)};
}

uint32_t DeviceVolume(SoundLevels levels) {
  return static_cast<uint32_t>(levels.left) | (static_cast<uint32_t>(levels.right) << 16);
}
