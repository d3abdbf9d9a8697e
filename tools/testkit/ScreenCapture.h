// What the screen shows, read back from the display: only for a test that owns its screen
// (see OwnedScreen.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// A block of the screen as it showed when taken.
class ScreenShot {
 public:
  explicit ScreenShot(const RECT& area);
  // A window's pixels, frame included: (x, y) in the window's own coordinates.
  explicit ScreenShot(HWND window);

  // (r, g, b) at (x, y) of the block; CLR_INVALID outside it.
  COLORREF At(int x, int y) const;
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return pixels_.empty(); }
  // Whether any pixel has this colour.
  bool Shows(COLORREF colour) const;
  // The longest horizontal run of pixels of this colour (an underline is one long run, text
  // alone gives short ones).
  int LongestRun(COLORREF colour) const;
  // Every pixel, row by row from the top.
  std::vector<COLORREF> Pixels() const;
  // As a 24-bit BMP file (Windows path); false when it cannot be written.
  bool Save(const std::string& path) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;  // top-down rows of blue, green, red, unused
};

// "(r,g,b)", for messages that compare colours.
std::string Hex(COLORREF colour);

// Has a window of another thread painted with everything it holds: it is invalidated and
// painted at once, then its thread has answered a message after the painting.
void PaintNow(HWND window);

// A screenshot for a person to look at, kept as NAME.bmp in the build tree's folder
// "screenshots"; false when it cannot be written.
bool SaveScreenshot(const RECT& area, const std::string& name);
