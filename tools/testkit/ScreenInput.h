// Real input and what the screen shows: mouse moves and clicks through the system's input
// queue, pixels and screenshots read back from the display.
#pragma once

#include <windows.h>

#include <string>

// Moves the pointer to a screen point as a real mouse would (the window below gets the moves).
void MouseMoveTo(POINT screen);
// Presses and releases a button at a screen point; twice for a double click.
void MouseClick(POINT screen, bool right = false);
void MouseDoubleClick(POINT screen);

// The colour shown at a screen point.
COLORREF ScreenPixel(POINT screen);
// Whether any pixel of the screen rectangle has this colour.
bool ScreenShows(const RECT& area, COLORREF colour);
// The longest horizontal run of pixels of this colour in the screen rectangle (an underline
// is one long run, text alone gives short ones).
int LongestRun(const RECT& area, COLORREF colour);
// Writes the screen rectangle as a 24-bit BMP file (Windows path); false when it cannot.
bool SaveScreenshot(const RECT& area, const std::string& path);
