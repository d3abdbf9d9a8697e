// The gradient title bar painter.
#include "tandemix/win32/GradientCaption.h"

#include "common/win32/Handles.h"

namespace {

// Packs the three channels into a COLORREF, so a CaptionColour and a system colour round-trip
// through FromColorRef unchanged.
COLORREF ToColorRef(CaptionColour c) { return RGB(c.red, c.green, c.blue); }

CaptionColour FromColorRef(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

// Starts from the system's caption font, so face and size follow the user's settings; only the
// weight and the italic flag change from one title part to the next.
win32::Font CaptionFont(bool bold, bool italic) {
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTA font = metrics.lfCaptionFont;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = italic ? TRUE : FALSE;
  return win32::Font(CreateFontIndirectA(&font));
}

// A new solid brush is created for each fill because each fade strip has a colour of its own.
void Fill(HDC dc, const CaptionRect& area, CaptionColour colour) {
  const RECT r = {area.left, area.top, area.right, area.bottom};
  const win32::Brush brush(CreateSolidBrush(ToColorRef(colour)));
  FillRect(dc, &r, brush.get());
}

}  // namespace

// Before Attach only the mode is stored, and the next paint uses it; once attached, the frame is
// invalidated and repainted at once.
void GradientCaption::SetGradientMode(TGradientMode mode) {
  mode_ = mode;
  if (window_) {
    RedrawWindow(window_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

// The default procedure runs first and draws the system's own caption, then Paint draws over it;
// returning true stops the caller from running the default procedure a second time.
bool GradientCaption::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_NCACTIVATE:
      // Stored before painting so that Paint picks the active or the inactive system colours.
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
  // A minimised window or one without a caption has no title band to paint.
  if (!window_ || IsIconic(window_)) return;
  const LONG style = GetWindowLongA(window_, GWL_STYLE);
  if (!(style & WS_CAPTION)) return;
  RECT window;
  GetWindowRect(window_, &window);
  // A resizable window has a sizing frame, whose metrics differ from a fixed frame's, so the
  // band's offsets follow the style.
  const bool thick = (style & WS_THICKFRAME) != 0;
  CaptionFrame frame;
  frame.windowWidth = window.right - window.left;
  frame.systemMenu = (style & WS_SYSMENU) != 0;
  frame.sizeBoxes = (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
  frame.frameWidth = GetSystemMetrics(thick ? SM_CXSIZEFRAME : SM_CXFIXEDFRAME);
  frame.frameHeight = GetSystemMetrics(thick ? SM_CYSIZEFRAME : SM_CYFIXEDFRAME);
  frame.captionHeight = GetSystemMetrics(SM_CYCAPTION) - 1;
  frame.buttonWidth = GetSystemMetrics(SM_CXSIZE);
  const std::optional<CaptionRect> band = CaptionBand(frame);
  // When CaptionBand gives no band, nothing is drawn and the system's own caption stays.
  if (!band) return;

  // The whole-window DC lets the painter reach the non-client area, with coordinates counted from
  // the window's top-left corner.
  const win32::WindowDc dc(window_, win32::WindowDc::WholeWindow);
  const CaptionColour caption =
      FromColorRef(GetSysColor(active_ ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  // In smart mode the band is split into kCaptionBands strips, each filled with FadeColour of its
  // index; any strip with no width is skipped. Every other mode gets one flat fill in the system
  // caption colour.
  if (mode_ == geSmart) {
    for (int i = 0; i < kCaptionBands; ++i) {
      const CaptionRect strip = FadeStrip(*band, i);
      if (strip.right > strip.left) Fill(dc.get(), strip, FadeColour(caption, i));
    }
  } else {
    Fill(dc.get(), *band, caption);
  }

  // Titles longer than 511 characters are cut, and the last byte stays a terminator.
  char title[512] = {};
  GetWindowTextA(window_, title, sizeof title);
  SetBkMode(dc.get(), TRANSPARENT);
  // The text colour is derived from the system caption-text colour and the current mode, so it
  // stays readable on the fill.
  const CaptionColour text = CaptionTextColour(
      FromColorRef(GetSysColor(active_ ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT)), mode_);
  SetTextColor(dc.get(), ToColorRef(text));
  {
    const win32::Region clip(CreateRectRgn(band->left, band->top, band->right, band->bottom));
    SelectClipRgn(dc.get(), clip.get());  // the DC keeps a copy
  }
  // The parts are drawn side by side, 2 pixels in from the band's left edge: for widths 40 and 100
  // they start at left+2 and left+42. The clip keeps the text inside the band.
  int x = band->left + 2;
  for (const CaptionPart& part : CaptionParts(CompanyText, AppNameText, title)) {
    const win32::Font font = CaptionFont(part.bold, part.italic);
    const win32::Selection selected(dc.get(), font.get());
    SIZE size;
    GetTextExtentPoint32A(dc.get(), part.text.c_str(), static_cast<int>(part.text.size()), &size);
    // Centred vertically in the caption: with captionHeight 18 and text 14 high, the text starts 2
    // pixels below the band's top.
    TextOutA(dc.get(), x, band->top + (frame.captionHeight - size.cy) / 2, part.text.c_str(),
             static_cast<int>(part.text.size()));
    x += size.cx;
  }
  // The clip region is removed before the DC is released.
  SelectClipRgn(dc.get(), nullptr);
}
