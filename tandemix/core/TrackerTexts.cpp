// Column texts for the volume and balance tracker positions.
#include "tandemix/core/TrackerTexts.h"

namespace {
constexpr int kCentre = 100;
}

std::string VolumeText(int volumePosition) { return std::to_string(100 - volumePosition) + "%"; }

std::string BalanceText(int balancePosition) {
  if (balancePosition < kCentre) return std::to_string(kCentre - balancePosition) + "% Left";
  if (balancePosition > kCentre) return std::to_string(balancePosition - kCentre) + "% Right";
  return "Center";
}
