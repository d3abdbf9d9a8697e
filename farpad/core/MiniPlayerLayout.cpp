// The mini-player template's places, and their pixels.
#include "farpad/core/MiniPlayerLayout.h"

#include <cstdint>

#include "farpad/win32/resource.h"

namespace farpad {

namespace {

// The pictures fix the pixels; the font's own base units vary by machine and by the font the
// system finds for "Arial", so the template's units are converted with these.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 7;

constexpr TemplatePlace kPlaces[] = {
    {IDC_TIME, {12, 12, 34, 9}, false},      {IDC_RWD, {57, 12, 13, 8}, true},
    {IDC_FWD, {73, 12, 13, 8}, true},        {IDC_VOLUP, {99, 10, 11, 6}, true},
    {IDC_VOLDOWN, {99, 18, 13, 8}, true},    {IDC_PREV, {9, 36, 12, 7}, true},
    {IDC_PLAY, {25, 36, 11, 8}, true},       {IDC_PAUSE, {42, 36, 11, 8}, true},
    {IDC_STOP, {57, 36, 11, 8}, true},       {IDC_NEXT, {73, 36, 14, 7}, true},
    {IDC_STATUS, {9, 27, 102, 8}, false},    {IDC_FILE, {98, 36, 12, 8}, true},
    {IDC_BACKGROUND, {0, 0, 120, 52}, false},
};

int MulDiv4(int value, int base) {
  int64_t product = static_cast<int64_t>(value) * base;
  int64_t half = product >= 0 ? 2 : -2;
  return static_cast<int>((product + half) / 4);
}

}  // namespace

const TemplatePlace* MiniPlayerPlaces(size_t& count) {
  count = sizeof kPlaces / sizeof kPlaces[0];
  return kPlaces;
}

Rect ToPixels(const Rect& units) {
  return {MulDiv4(units.left, kBaseUnitX), MulDiv4(units.top, kBaseUnitY),
          MulDiv4(units.width, kBaseUnitX), MulDiv4(units.height, kBaseUnitY)};
}

}  // namespace farpad
