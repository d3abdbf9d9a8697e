// What the screen shows, read back from the display with GDI.
#include "tools/testkit/ScreenCapture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "tools/testkit/OwnedScreen.h"
#include "tools/testkit/Paths.h"

ScreenShot::ScreenShot(const RECT& area)
    : width_(area.right - area.left), height_(area.bottom - area.top) {
  // The owner check comes before the size check, so an empty area also needs the screen's owner.
  RequireOwnedScreen();
  // An empty or inverted area gives a 0 by 0 shot with no pixels.
  if (width_ <= 0 || height_ <= 0) {
    width_ = height_ = 0;
    return;
  }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width_;
  // A negative height makes the section top-down, so row 0 of pixels_ is the top row of the area.
  info.bmiHeader.biHeight = -height_;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  // The DIB section exposes its bits directly; 32 bits with BI_RGB store blue, green, red and an
  // unused byte per pixel.
  HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section != nullptr) {
    HGDIOBJ old = SelectObject(memory, section);
    if (BitBlt(memory, 0, 0, width_, height_, screen, area.left, area.top, SRCCOPY)) {
      // GDI may still be drawing into the section, so the flush comes before the bits are read.
      GdiFlush();
      // Four bytes per pixel: a 300 by 120 area copies 144000 bytes.
      pixels_.assign(static_cast<uint8_t*>(bits),
                     static_cast<uint8_t*>(bits) + static_cast<size_t>(width_) * height_ * 4);
    }
    SelectObject(memory, old);
    DeleteObject(section);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // Any failure leaves no pixels, and the size drops to 0 so that At answers CLR_INVALID
  // everywhere.
  if (pixels_.empty()) width_ = height_ = 0;
}

namespace {

RECT RectOf(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return r;
}

}  // namespace

// GetWindowRect gives screen coordinates and includes the frame, so (0, 0) is the window's
// top-left corner.
ScreenShot::ScreenShot(HWND window) : ScreenShot(RectOf(window)) {}

COLORREF ScreenShot::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  // For (2, 1) in a 300-wide shot the offset is (1 * 300 + 2) * 4 = 1208.
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  // The bytes lie as blue, green, red, so they are read in reverse order.
  return RGB(p[2], p[1], p[0]);
}

std::vector<COLORREF> ScreenShot::Pixels() const {
  std::vector<COLORREF> all;
  all.reserve(static_cast<size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) all.push_back(At(x, y));
  }
  return all;
}

bool ScreenShot::Shows(COLORREF colour) const {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (At(x, y) == colour) return true;
    }
  }
  return false;
}

int ScreenShot::LongestRun(COLORREF colour) const {
  int longest = 0;
  for (int y = 0; y < height_; ++y) {
    int run = 0;
    for (int x = 0; x < width_; ++x) {
      // The run starts again at each row, so it never joins the end of one row to the start of the
      // next.
      run = At(x, y) == colour ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

bool ScreenShot::Save(const std::string& path) const {
  if (pixels_.empty()) return false;
  // BMP rows are padded to 4 bytes: a width of 5 needs 15 bytes, which rounds up to 16.
  const int rowBytes = (width_ * 3 + 3) & ~3;
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = width_;
  header.biHeight = height_;  // bottom-up
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = static_cast<DWORD>(rowBytes) * height_;
  BITMAPFILEHEADER file = {};
  // The two bytes "BM" that open every BMP file, in little-endian order.
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + header.biSizeImage;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  std::vector<char> row(rowBytes, 0);
  // The file is bottom-up, so the last captured row is written first.
  for (int y = height_ - 1; y >= 0; --y) {
    for (int x = 0; x < width_; ++x) {
      const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
      // The unused fourth byte is dropped; blue, green, red stay in the file's order.
      row[x * 3] = static_cast<char>(p[0]);
      row[x * 3 + 1] = static_cast<char>(p[1]);
      row[x * 3 + 2] = static_cast<char>(p[2]);
    }
    out.write(row.data(), rowBytes);
  }
  out.close();
  // The stream state after closing shows a failed open or any failed write.
  return static_cast<bool>(out);
}

std::string Hex(COLORREF colour) {
  char text[16];
  // Decimal components: RGB(10, 200, 30) gives "(10,200,30)", and the longest answer,
  // "(255,255,255)", fits the 16 bytes.
  std::snprintf(text, sizeof text, "(%d,%d,%d)", GetRValue(colour), GetGValue(colour),
                GetBValue(colour));
  return text;
}

void PaintNow(HWND window) {
  // RDW_UPDATENOW paints before the call returns; the WM_NULL send returns only once the window's
  // thread has handled it, or after 5 s.
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
}

bool SaveScreenshot(const RECT& area, const std::string& name) {
  const std::string folder = WindowsPath(TESTKIT_SCREENSHOTS_DIR);
  // An existing folder is fine; the failure is ignored and Save reports whether the file was
  // written.
  CreateDirectoryA(folder.c_str(), nullptr);
  return ScreenShot(area).Save(folder + "\\" + name + ".bmp");
}
