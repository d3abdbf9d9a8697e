// Where the mini-player opens: at the stored place, read back in the coordinates the window
// system stored it in, and on a monitor even when the stored place lies off every present one.
#pragma once

#include <vector>

namespace farpad {

struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const ScreenRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const ScreenRect& o) const { return !(*this == o); }
};

// One monitor: its whole area, and the part that the taskbar and docked bars leave free.
struct MonitorArea {
  ScreenRect monitor;
  ScreenRect work;
};

// The main window as the window system shows and moves it.
class PlacedWindow {
 public:
  virtual ~PlacedWindow() = default;
  // Where the window is, in screen coordinates.
  virtual ScreenRect WindowRect() const = 0;
  // Its normal rectangle as the window system reports it (GetWindowPlacement): on Windows in
  // workspace coordinates, that is screen coordinates less the offset of the work area of the
  // window's monitor (a taskbar at the top or left); Wine 8 reports screen coordinates.
  virtual ScreenRect NormalRect() const = 0;
  // Moves the window's top-left corner to a screen point, keeping its size.
  virtual void MoveTo(int left, int top) = 0;
  virtual std::vector<MonitorArea> Monitors() const = 0;
};

// Moves the window so that the window system reports its normal rectangle's top-left corner
// at (left, top): the stored place, which was read from that same report. The system's own
// offset is taken from where the window is, and taken again where it lands, since another
// monitor may have another work area. A window that would then lie in no monitor's work area
// goes onto the nearest monitor.
void PlaceAtReportedCorner(PlacedWindow& window, int left, int top);

// The place unchanged when it overlaps some monitor's work area; otherwise moved into the work
// area of the nearest monitor (MonitorFromRect's "nearest"), whole when it fits.
ScreenRect OnNearestMonitor(const ScreenRect& place, const std::vector<MonitorArea>& monitors);

}  // namespace farpad
