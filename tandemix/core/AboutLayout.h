// Where the about box's labels and OK button go over its picture, from the labels' text sizes.
#pragma once

#include "tandemix/core/MainLayout.h"

// The inner size of the box, which the picture fills.
inline constexpr int kAboutWidth = 412;
inline constexpr int kAboutHeight = 240;

struct TextSize {
  int width = 0, height = 0;
};

// The four labels' text sizes in their own fonts (the links' underlined one).
struct AboutTexts {
  TextSize credits, version, address, email;
};

struct TAboutLayout {
  TRect ok, credits, version, address, email;
};

// The OK button in the lower right corner; above it the two links, right-aligned, the web
// address nearest; the version and, below it, the credits at the lower left. Each label is
// exactly as large as its text, and rows are 3 pixels apart.
TAboutLayout ComputeAboutLayout(const AboutTexts& texts);
