// Output levels of the left and right channel for a sound message's volume and balance.
#pragma once

#include <cstdint>

struct SoundLevels {
  uint16_t left;
  uint16_t right;
};

// Levels 0..65535 for volume position 0 (full) .. 100 (silent) and balance position
// 0 (left) .. 100 (centre) .. 200 (right). A position beyond its range counts as the end of
// the range: taken as it is, 101 would wrap to almost full volume and 201 to almost fully
// left.
SoundLevels ComputeSoundLevels(uint16_t volume, uint16_t balance);

// One device volume: left level in the low 16 bits, right level in the high 16 bits.
uint32_t DeviceVolume(SoundLevels levels);
