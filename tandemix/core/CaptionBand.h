// The gradient title bar's decisions: where its band goes, the fade's strips and colours, the
// title's parts and the text colour that stays readable on the fade.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum TGradientMode { geSmart, geNever };

struct CaptionColour {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const CaptionColour& o) const {
    return red == o.red && green == o.green && blue == o.blue;
  }
};

// The window as the window system reports it.
struct CaptionFrame {
  int windowWidth = 0;
  bool systemMenu = false;   // WS_SYSMENU: the icon on the left and the close box
  bool sizeBoxes = false;    // WS_MINIMIZEBOX or WS_MAXIMIZEBOX: two more caption buttons
  int frameWidth = 0;        // the sizing or fixed frame, across and down
  int frameHeight = 0;
  int captionHeight = 0;     // the title bar without its bottom line
  int buttonWidth = 0;       // one caption button
};

struct CaptionRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  bool operator==(const CaptionRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// Colour steps of the fade.
inline constexpr int kCaptionBands = 256;

// The band between the window icon and the caption buttons, in window coordinates; nothing
// when the window is too narrow to leave one.
std::optional<CaptionRect> CaptionBand(const CaptionFrame& frame);

// Strip `index` of the fade across the band; empty (right <= left) when the band is narrower
// than the number of strips and this one falls between two pixels.
CaptionRect FadeStrip(const CaptionRect& band, int index);
// The colour of strip `index`: from black at the left to the caption colour at the right.
CaptionColour FadeColour(CaptionColour caption, int index);

// The title's text colour: the system's, unless the fade is on and the colour is dark, since the
// fade starts at black where a dark text would vanish.
CaptionColour CaptionTextColour(CaptionColour system, TGradientMode mode);

struct CaptionPart {
  std::string text;
  bool bold = false, italic = false;
};
// What the title bar writes, left to right: the company (bold italic) and a space, the
// application's name (bold), " - " when both it and the window's caption are there, and the
// caption; parts without text are left out.
std::vector<CaptionPart> CaptionParts(const std::string& company, const std::string& appName,
                                      const std::string& caption);
