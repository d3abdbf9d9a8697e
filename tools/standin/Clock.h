// The stand-in's clock: milliseconds of a steady clock, for the model and the test signal.
#pragma once

#include <chrono>
#include <cstdint>

inline int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
