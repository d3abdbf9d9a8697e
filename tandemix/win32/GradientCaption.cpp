// The gradient title bar painter.
#include "tandemix/win32/GradientCaption.h"

#include <algorithm>

namespace {

constexpr int kBands = 256;  // colour steps of the fade

COLORREF Mix(COLORREF from, COLORREF to, int step, int steps) {
  auto part = [&](int a, int b) { return a + (b - a) * step / std::max(steps - 1, 1); };
  return RGB(part(GetRValue(from), GetRValue(to)), part(GetGValue(from), GetGValue(to)),
             part(GetBValue(from), GetBValue(to)));
}

HFONT CaptionFont(bool bold, bool italic) {
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTA font = metrics.lfCaptionFont;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = italic ? TRUE : FALSE;
  return CreateFontIndirectA(&font);
}

}  // namespace

void GradientCaption::SetGradientMode(TGradientMode mode) {
  mode_ = mode;
  if (window_) {
    RedrawWindow(window_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

bool GradientCaption::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_NCACTIVATE:
      active_ = wParam != FALSE;
      result = DefWindowProcA(window_, message, wParam, lParam);
      Paint();
      return true;
    case WM_NCPAINT:
    case WM_SETTEXT:
      // The system paints its own title first, both here and when the text changes.
      result = DefWindowProcA(window_, message, wParam, lParam);
      Paint();
      return true;
    default:
      return false;
  }
}

void GradientCaption::Paint() {
  if (!window_ || IsIconic(window_)) return;
  const LONG style = GetWindowLongA(window_, GWL_STYLE);
  if (!(style & WS_CAPTION)) return;
  RECT window;
  GetWindowRect(window_, &window);
  const int frameX = GetSystemMetrics((style & WS_THICKFRAME) ? SM_CXSIZEFRAME : SM_CXFIXEDFRAME);
  const int frameY = GetSystemMetrics((style & WS_THICKFRAME) ? SM_CYSIZEFRAME : SM_CYFIXEDFRAME);
  const int captionHeight = GetSystemMetrics(SM_CYCAPTION) - 1;
  const int buttonWidth = GetSystemMetrics(SM_CXSIZE);
  int buttons = (style & WS_SYSMENU) ? 1 : 0;
  if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) buttons += 2;
  // Between the window icon and the caption buttons.
  RECT band = {frameX + ((style & WS_SYSMENU) ? buttonWidth : 0), frameY,
               window.right - window.left - frameX - buttons * buttonWidth - 4,
               frameY + captionHeight};
  if (band.right <= band.left) return;

  HDC dc = GetWindowDC(window_);
  const COLORREF caption = GetSysColor(active_ ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  const int width = band.right - band.left;
  if (mode_ == geSmart) {
    for (int i = 0; i < kBands; ++i) {
      RECT strip = {band.left + width * i / kBands, band.top, band.left + width * (i + 1) / kBands,
                    band.bottom};
      if (strip.right <= strip.left) continue;
      HBRUSH brush = CreateSolidBrush(Mix(RGB(0, 0, 0), caption, i, kBands));
      FillRect(dc, &strip, brush);
      DeleteObject(brush);
    }
  } else {
    HBRUSH brush = CreateSolidBrush(caption);
    FillRect(dc, &band, brush);
    DeleteObject(brush);
  }

  char title[512] = {};
  GetWindowTextA(window_, title, sizeof title);
  const struct {
    std::string text;
    bool bold, italic;
  } parts[] = {
      {CompanyText.empty() ? std::string() : CompanyText + " ", true, true},
      {AppNameText, true, false},
      {AppNameText.empty() || !title[0] ? std::string() : std::string(" - "), false, false},
      {title, false, false},
  };
  SetBkMode(dc, TRANSPARENT);
  // The fade starts at black: a dark caption text colour would vanish there.
  COLORREF text = GetSysColor(active_ ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
  if (mode_ == geSmart && GetRValue(text) + GetGValue(text) + GetBValue(text) < 3 * 128) {
    text = RGB(255, 255, 255);
  }
  SetTextColor(dc, text);
  HRGN clip = CreateRectRgn(band.left, band.top, band.right, band.bottom);
  SelectClipRgn(dc, clip);
  int x = band.left + 2;
  for (const auto& part : parts) {
    if (part.text.empty()) continue;
    HFONT font = CaptionFont(part.bold, part.italic);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size;
    GetTextExtentPoint32A(dc, part.text.c_str(), static_cast<int>(part.text.size()), &size);
    TextOutA(dc, x, band.top + (captionHeight - size.cy) / 2, part.text.c_str(),
             static_cast<int>(part.text.size()));
    x += size.cx;
    SelectObject(dc, old);
    DeleteObject(font);
  }
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  ReleaseDC(window_, dc);
}
