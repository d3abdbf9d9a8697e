// The machine's wave-output audio devices, whose output volume a sound message sets.
#pragma once

#include <cstdint>

class WaveOutDevices {
 public:
  virtual ~WaveOutDevices() = default;
  virtual unsigned Count() = 0;
  // Left level in the low 16 bits, right level in the high 16 bits.
  virtual void SetVolume(unsigned device, uint32_t volume) = 0;
};
