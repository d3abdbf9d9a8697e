// Mouse input through SendInput, and the screen read back with GDI.
#include "tools/testkit/ScreenInput.h"

#include <cstdio>
#include <vector>

namespace {

// Every event also moves the pointer to the point, so a press lands where it was aimed; the 50 ms
// pause gives the receiving program time to take each event.
void SendMouse(POINT screen, DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  // Absolute coordinates run from 0 to 65535 across the primary screen.
  input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  // On a 1920-wide screen x = 959 gives MulDiv(959, 65535, 1919) = 32750; y works the same with
  // the height.
  input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  SendInput(1, &input, sizeof input);
  Sleep(50);
}

}  // namespace

// A move alone, with no button change.
void MouseMoveTo(POINT screen) { SendMouse(screen, 0); }

void MouseClick(POINT screen, bool right) {
  // Moving first lets the window below get a plain move before the press; down and up are separate
  // events at the same point.
  SendMouse(screen, 0);
  SendMouse(screen, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
  SendMouse(screen, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
}

void MouseDoubleClick(POINT screen) {
  // Each click is three events 50 ms apart, so the second press follows the first by about 150 ms,
  // which must fall within the system's double-click time.
  MouseClick(screen);
  MouseClick(screen);
}

COLORREF ScreenPixel(POINT screen) {
  HDC dc = GetDC(nullptr);
  // GetPixel gives CLR_INVALID for a point outside the screen.
  const COLORREF colour = GetPixel(dc, screen.x, screen.y);
  ReleaseDC(nullptr, dc);
  return colour;
}

namespace {

// The screen rectangle's pixels, top-down, as 0x00RRGGBB.
std::vector<DWORD> ScreenPixels(const RECT& area, BITMAPINFO& info) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  std::vector<DWORD> pixels;
  // An empty or inverted rectangle reads nothing.
  if (width <= 0 || height <= 0) return pixels;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  // The bitmap is taken out of the memory DC again because GetDIBits needs a bitmap that no DC
  // holds.
  SelectObject(memory, old);
  info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height asks for top-down rows, row 0 at the top.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  pixels.resize(static_cast<size_t>(width) * height);
  // With 32 bits and BI_RGB each pixel's bytes are blue, green, red, unused, so a DWORD reads as
  // 0x00RRGGBB; a failed read gives no pixels at all.
  if (!GetDIBits(memory, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS)) pixels.clear();
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

}  // namespace

bool ScreenShows(const RECT& area, COLORREF colour) {
  BITMAPINFO info;
  // COLORREF holds red in its low byte, so the channels swap: RGB(10, 200, 30) becomes 0x000AC81E.
  const DWORD wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  for (DWORD pixel : ScreenPixels(area, info)) {
    // The high byte is masked off, as it carries no colour.
    if ((pixel & 0xFFFFFF) == wanted) return true;
  }
  return false;
}

int LongestRun(const RECT& area, COLORREF colour) {
  BITMAPINFO info;
  const DWORD wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  const std::vector<DWORD> pixels = ScreenPixels(area, info);
  const int width = area.right - area.left;
  int longest = 0, run = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    // width is positive whenever there are pixels; the run restarts at each row.
    if (i % width == 0) run = 0;
    run = (pixels[i] & 0xFFFFFF) == wanted ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  return longest;
}

bool SaveScreenshot(const RECT& area, const std::string& path) {
  BITMAPINFO info;
  const std::vector<DWORD> pixels = ScreenPixels(area, info);
  if (pixels.empty()) return false;
  const int width = area.right - area.left, height = area.bottom - area.top;
  // Rows padded to 4 bytes: a width of 7 needs 21 bytes and gets 24.
  const int stride = (width * 3 + 3) & ~3;
  std::vector<unsigned char> rows(static_cast<size_t>(stride) * height);
  for (int y = 0; y < height; ++y) {
    unsigned char* row = &rows[static_cast<size_t>(height - 1 - y) * stride];  // bottom-up
    for (int x = 0; x < width; ++x) {
      const DWORD pixel = pixels[static_cast<size_t>(y) * width + x];
      // Blue goes first, as a 24-bit BMP stores it.
      row[3 * x] = pixel & 0xFF;
      row[3 * x + 1] = (pixel >> 8) & 0xFF;
      row[3 * x + 2] = (pixel >> 16) & 0xFF;
    }
  }
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = static_cast<DWORD>(rows.size());
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + header.biSizeImage;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
                       std::fwrite(&header, sizeof header, 1, out) == 1 &&
                       std::fwrite(rows.data(), rows.size(), 1, out) == 1;
  // False when opening, any of the three writes or closing failed.
  return std::fclose(out) == 0 && written;
}
