// Where the mini-player's controls sit, in pixels: the template's dialog units at 1.5 x 1.75.
#pragma once

#include <cstddef>

namespace farpad {

// The background picture's size, which the client area matches exactly.
constexpr int kClientWidth = 180;
constexpr int kClientHeight = 91;

struct Rect {
  int left, top, width, height;
};

// One control of template 102: its id and its place in dialog units.
struct TemplatePlace {
  int controlId;
  Rect units;
  bool imageButton;  // sized by its pictures, not by the template
};

// The controls in template order.
const TemplatePlace* MiniPlayerPlaces(size_t& count);

// Dialog units to pixels as the dialog manager maps them (MulDiv, rounding halves away from
// zero), with the fixed base units the pictures were drawn for: 6 across, 7 down per 4 units.
Rect ToPixels(const Rect& units);

}  // namespace farpad
