// Reading the stored place back through the window system's own offset, and the nearest monitor.
#include "farpad/core/WindowPlace.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace farpad {

namespace {

// Steps of measuring and moving: the second settles a move onto a monitor with another work
// area; a third would only ever flip between two monitors at their border.
constexpr int kPlacingSteps = 2;

bool Overlaps(const ScreenRect& a, const ScreenRect& b) {
  return std::min(a.right, b.right) > std::max(a.left, b.left) &&
         std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

// The squared distance between two rectangles, 0 when they touch or overlap.
int64_t Distance(const ScreenRect& a, const ScreenRect& b) {
  const int64_t dx = std::max<int64_t>({0, int64_t{b.left} - a.right, int64_t{a.left} - b.right});
  const int64_t dy = std::max<int64_t>({0, int64_t{b.top} - a.bottom, int64_t{a.top} - b.bottom});
  return dx * dx + dy * dy;
}

// Into [low, high), whole when it fits, its start inside when it does not.
int Clamp(int start, int length, int low, int high) {
  return std::max(low, std::min(start, high - length));
}

}  // namespace

ScreenRect OnNearestMonitor(const ScreenRect& place, const std::vector<MonitorArea>& monitors) {
  if (monitors.empty()) return place;
  for (const MonitorArea& m : monitors) {
    if (Overlaps(place, m.work)) return place;
  }
  const MonitorArea* nearest = &monitors.front();
  int64_t nearestDistance = std::numeric_limits<int64_t>::max();
  for (const MonitorArea& m : monitors) {
    const int64_t distance = Distance(place, m.monitor);
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = &m;
    }
  }
  const ScreenRect& work = nearest->work;
  const int left = Clamp(place.left, place.Width(), work.left, work.right);
  const int top = Clamp(place.top, place.Height(), work.top, work.bottom);
  return {left, top, left + place.Width(), top + place.Height()};
}

void PlaceAtReportedCorner(PlacedWindow& window, int left, int top) {
  for (int step = 0; step < kPlacingSteps; ++step) {
    const ScreenRect now = window.WindowRect();
    const ScreenRect reported = window.NormalRect();
    const int toLeft = left + now.left - reported.left;
    const int toTop = top + now.top - reported.top;
    if (toLeft == now.left && toTop == now.top) break;
    window.MoveTo(toLeft, toTop);
  }
  const ScreenRect now = window.WindowRect();
  const ScreenRect shown = OnNearestMonitor(now, window.Monitors());
  if (shown != now) window.MoveTo(shown.left, shown.top);
}

}  // namespace farpad
