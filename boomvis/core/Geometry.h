// Size, place and display mode of the two speaker windows beside the player's window.
#pragma once

#include <cstdint>

#include "boomvis/core/Modules.h"

namespace vis {

constexpr int32_t kBaseWidth = 51;   // one speaker window at base size
constexpr int32_t kFullHeight = 116;  // the player's full body; 14 when collapsed to a bar
constexpr int32_t kBarHeight = 14;
constexpr int32_t kPlayerBaseWidth = 275;
constexpr int32_t kGlowBarWidth = 20;

enum class Side : int { Left = 0, Right = 1 };

struct Point {
  int32_t x, y;
};

// The player window's screen rectangle.
struct HostRect {
  int32_t left, top, right, bottom;
};

struct SpeakerLayout {
  int32_t width, height;
  Point left, right;  // top-left corners of the left and right window
};

inline bool isFullMode(int32_t speakerHeight) { return speakerHeight >= kFullHeight; }

// Twice the base width: Glow only at exactly 40 or 102, the others above 51.
bool isDoubleSize(ModuleKind kind, int32_t speakerWidth);

SpeakerLayout layoutSpeakers(ModuleKind kind, const HostRect& host);

}  // namespace vis
