// The stored place read back in the coordinates it was stored in, on whatever monitors are there.
#include "farpad/core/WindowPlace.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace farpad {
namespace {

// Every placed window in these tests has this size, so an expected corner such as 1280 - kWidth =
// 1094 puts the window's right edge exactly on the screen's right edge.
constexpr int kWidth = 186;
constexpr int kHeight = 117;

// The primary monitor. kRight lies directly to its right, and kLeft lies directly to its left in
// negative coordinates.
const ScreenRect kScreen{0, 0, 1280, 1024};
const ScreenRect kRight{1280, 0, 2560, 1024};
const ScreenRect kLeft{-1280, 0, 0, 1024};

// A single monitor covering kScreen. A work area smaller than kScreen stands for a taskbar taking
// the difference.
std::vector<MonitorArea> One(ScreenRect work) { return {{kScreen, work}}; }

ScreenRect At(int left, int top) { return {left, top, left + kWidth, top + kHeight}; }

struct NearestCase {
  const char* name;
  std::vector<MonitorArea> monitors;
  int left, top;          // where the window would open
  int shownLeft, shownTop;  // where it is shown
};

void PrintTo(const NearestCase& value, std::ostream* out) { *out << value.name; }

class Nearest : public ::testing::TestWithParam<NearestCase> {};

// A window that overlaps a work area stays where it is. Otherwise it is pushed just far enough to
// sit inside the nearest work area. In HiddenUnderTheTaskbar, top 990 lies below work bottom 984,
// so the top becomes 984 - 117 = 867.
TEST_P(Nearest, AWindowOffEveryWorkAreaGoesOntoTheNearestMonitor) {
  const NearestCase& c = GetParam();
  EXPECT_EQ(OnNearestMonitor(At(c.left, c.top), c.monitors), At(c.shownLeft, c.shownTop));
}

// With no monitors reported there is nothing to move onto, so the rectangle comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, Nearest,
    ::testing::Values(
        NearestCase{"OnTheScreenStays", One(kScreen), 210, 140, 210, 140},
        NearestCase{"PartlyOnTheScreenStays", One(kScreen), 1200, 900, 1200, 900},
        NearestCase{"OffTheRightAndBottom", One(kScreen), 5000, 5000, 1280 - kWidth,
                    1024 - kHeight},
        NearestCase{"OffTheTopLeftWithATopTaskbar", One({0, 40, 1280, 1024}), -3000, -3000, 0, 40},
        NearestCase{"HiddenUnderTheTaskbar", One({0, 0, 1280, 984}), 300, 990, 300, 984 - kHeight},
        NearestCase{"OnASecondMonitorStays", {{kScreen, kScreen}, {kRight, kRight}}, 1500, 200,
                    1500, 200},
        NearestCase{"FromAMonitorNoLongerThere", One({0, 40, 1280, 1024}), 1500, 200,
                    1280 - kWidth, 200},
        NearestCase{"NearestOfTwoMonitors", {{kScreen, kScreen}, {kLeft, kLeft}}, -4000, 300,
                    -1280, 300},
        NearestCase{"NoMonitorsReportedStays", {}, 5000, 5000, 5000, 5000}),
    [](const auto& info) { return std::string(info.param.name); });

// The size is never cut down. A 2000-wide window on a 1280-wide work area is placed at the work
// area's top-left corner (0, 40) and keeps its width.
TEST(Nearest, AWindowLargerThanTheWorkAreaKeepsItsTopLeftCornerInside) {
  const ScreenRect big{5000, 5000, 7000, 6500};
  const ScreenRect shown = OnNearestMonitor(big, One({0, 40, 1280, 1024}));
  EXPECT_EQ(shown.left, 0);
  EXPECT_EQ(shown.top, 40);
  EXPECT_EQ(shown.Width(), 2000);
}

// A desktop as the window system keeps it: the window's screen place, and its normal rectangle
// reported either in workspace coordinates (Windows) or in screen coordinates (Wine 8).
class Desktop final : public PlacedWindow {
 public:
  // workspaceReports chooses whether NormalRect subtracts the work area's offset from the monitor
  // before reporting.
  Desktop(std::vector<MonitorArea> monitors, bool workspaceReports)
      : monitors_(std::move(monitors)), workspaceReports_(workspaceReports) {}

  // A new start: the dialog manager puts the window at the template's place.
  void Open() { rect_ = At(0, 0); }

  ScreenRect WindowRect() const override { return rect_; }
  ScreenRect NormalRect() const override {
    if (!workspaceReports_) return rect_;
    // With work {0,40,1280,1024} on kScreen and the window at (210,140), dy = 40 and the reported
    // rectangle is (210,100).
    const MonitorArea& m = MonitorOf(rect_);
    const int dx = m.work.left - m.monitor.left, dy = m.work.top - m.monitor.top;
    return {rect_.left - dx, rect_.top - dy, rect_.right - dx, rect_.bottom - dy};
  }
  void MoveTo(int left, int top) override { rect_ = At(left, top); }
  std::vector<MonitorArea> Monitors() const override { return monitors_; }

 private:
  // MonitorFromWindow: the monitor the window overlaps most, the first (primary) otherwise.
  const MonitorArea& MonitorOf(const ScreenRect& r) const {
    // monitors_ must not be empty. The first monitor is also the answer when the window overlaps
    // none.
    const MonitorArea* best = &monitors_.front();
    long long bestArea = 0;
    for (const MonitorArea& m : monitors_) {
      const long long w = std::min(r.right, m.monitor.right) - std::max(r.left, m.monitor.left);
      const long long h = std::min(r.bottom, m.monitor.bottom) - std::max(r.top, m.monitor.top);
      // Only a strictly larger overlap replaces the best one, so on a tie the earlier monitor
      // wins. The products are taken in long long.
      if (w > 0 && h > 0 && w * h > bestArea) {
        bestArea = w * h;
        best = &m;
      }
    }
    return *best;
  }

  std::vector<MonitorArea> monitors_;
  bool workspaceReports_;
  ScreenRect rect_ = At(0, 0);
};

struct CycleCase {
  const char* name;
  std::vector<MonitorArea> monitors;
  int left, top;  // where the user left the window, screen coordinates
};

void PrintTo(const CycleCase& value, std::ostream* out) { *out << value.name; }

class Cycles : public ::testing::TestWithParam<CycleCase> {};

// Closing stores the reported corner; the next start places the window by it.
TEST_P(Cycles, TenClosesAndStartsKeepThePlaceOnWindowsAndUnderWine) {
  // Both reporting styles must return the window to the same place.
  for (bool workspaceReports : {true, false}) {
    Desktop desktop(GetParam().monitors, workspaceReports);
    desktop.MoveTo(GetParam().left, GetParam().top);
    // Each cycle stores the reported corner, reopens at the template's place and places the window
    // again. Any per-cycle drift would add up over ten rounds.
    for (int cycle = 0; cycle < 10; ++cycle) {
      const ScreenRect stored = desktop.NormalRect();
      desktop.Open();
      PlaceAtReportedCorner(desktop, stored.left, stored.top);
    }
    EXPECT_EQ(desktop.WindowRect(), At(GetParam().left, GetParam().top))
        << (workspaceReports ? "Windows" : "Wine");
  }
}

// The layouts cover work-area offsets at the top, at the left, on both sides, on a second monitor
// and at negative coordinates.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Cycles,
    ::testing::Values(
        CycleCase{"TaskbarAtTheTop", One({0, 40, 1280, 1024}), 210, 140},
        CycleCase{"TaskbarAtTheLeft", One({60, 0, 1280, 1024}), 210, 140},
        CycleCase{"TaskbarAtTheBottom", One({0, 0, 1280, 984}), 210, 140},
        CycleCase{"AtTheWorkAreasCorner", One({60, 40, 1280, 1024}), 60, 40},
        CycleCase{"OnASecondMonitorWithItsOwnOffset",
                  {{kScreen, {0, 40, 1280, 1024}}, {kRight, {1340, 0, 2560, 1024}}}, 1700, 500},
        CycleCase{"OnAMonitorLeftOfThePrimary",
                  {{kScreen, {0, 40, 1280, 1024}}, {kLeft, kLeft}}, -600, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cycles, PlacingTheStoredCornerAsScreenCoordinatesDriftsOnWindows) {
  // The fault the placing above avoids: the window moves by the taskbar's thickness a start.
  Desktop desktop(One({0, 40, 1280, 1024}), true);
  // With a top taskbar 40 high, the reports go 100, then 60, then 20. The window climbs 40 per
  // start, so after three starts it sits at 140 - 3*40 = 20.
  desktop.MoveTo(210, 140);
  for (int cycle = 0; cycle < 3; ++cycle) {
    const ScreenRect stored = desktop.NormalRect();
    desktop.Open();
    desktop.MoveTo(stored.left, stored.top);
  }
  EXPECT_EQ(desktop.WindowRect(), At(210, 20));
}

TEST(Cycles, AStoredPlaceOffEveryMonitorOpensOnTheNearestOne) {
  for (bool workspaceReports : {true, false}) {
    Desktop desktop({{kScreen, {0, 40, 1280, 1024}}, {kLeft, kLeft}}, workspaceReports);
    // The corner lies far left of every monitor. The window is pushed against the left monitor's
    // near edge at x = -1280, and its top stays within that monitor's height.
    PlaceAtReportedCorner(desktop, -5000, 300);
    const ScreenRect left = desktop.WindowRect();
    EXPECT_EQ(left.left, -1280) << "against the left monitor's near edge";
    EXPECT_GE(left.top, 0);
    EXPECT_LE(left.bottom, 1024);
    // Far below and right of everything, the window lands in the primary monitor's bottom-right
    // corner, with its right edge at 1280 and its bottom at 1024.
    PlaceAtReportedCorner(desktop, 3000, 3000);
    EXPECT_EQ(desktop.WindowRect(), At(1280 - kWidth, 1024 - kHeight));
  }
}

}  // namespace
}  // namespace farpad
