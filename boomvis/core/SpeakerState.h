// The windows' geometry and the levels drawn last frame. The module's thread writes and reads
// them (the hook on the player's thread only posts a new size there); each is a whole 32-bit
// atomic value all the same, so that a reader on any other thread sees an old or a new value.
#pragma once

#include <atomic>
#include <cstdint>

#include "boomvis/core/Geometry.h"

namespace vis {

static_assert(std::atomic<int32_t>::is_always_lock_free && sizeof(std::atomic<int32_t>) == 4);
static_assert(std::atomic<float>::is_always_lock_free && sizeof(std::atomic<float>) == 4);

// One previous level per window, or per circle for Woofer and Tweeter.
enum class Slot : int { Left = 0, Right = 1, LeftTweeter = 2, RightTweeter = 3 };
constexpr int kSlotCount = 4;

inline Slot slotOf(Side side) { return static_cast<Slot>(static_cast<int>(side)); }

// The current geometry as one reader sees it.
struct Geometry {
  int32_t width, height;
  bool full() const { return isFullMode(height); }
};

class SpeakerState {
 public:
  Geometry geometry() const {
    return {speakerWidth_.load(std::memory_order_relaxed),
            speakerHeight_.load(std::memory_order_relaxed)};
  }
  void setGeometry(int32_t width, int32_t height) {
    speakerWidth_.store(width, std::memory_order_relaxed);
    speakerHeight_.store(height, std::memory_order_relaxed);
  }

  float previous(Slot slot) const {
    return previousLevel_[static_cast<int>(slot)].load(std::memory_order_relaxed);
  }
  void setPrevious(Slot slot, float level) {
    previousLevel_[static_cast<int>(slot)].store(level, std::memory_order_relaxed);
  }
  void resetPrevious() {
    for (auto& level : previousLevel_) level.store(0.0f, std::memory_order_relaxed);
  }

 private:
  std::atomic<int32_t> speakerWidth_{0};
  std::atomic<int32_t> speakerHeight_{0};
  std::atomic<float> previousLevel_[kSlotCount] = {};
};

}  // namespace vis
