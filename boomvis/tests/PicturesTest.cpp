// The pictures inside vis_boomvis.dll as the plug-in loads them: sizes, and the pixels the
// drawing relies on (lamp wells, dot grids, the strip's interior, the holes under the discs,
// the glow frames).
#include <gtest/gtest.h>

#include <string>

#include "boomvis/tests/BoomvisTestSupport.h"

using namespace boomvis_test;

namespace {

// One picture of the library selected into a memory surface.
class Picture {
 public:
  // Loads the picture by resource id and selects it into a memory DC made compatible with the
  // screen. When loading fails, old_ stays null, so the destructor has nothing to select back.
  Picture(HMODULE module, int id)
      : bitmap_(LoadBitmapA(module, MAKEINTRESOURCEA(id))), dc_(CreateCompatibleDC(nullptr)) {
    if (bitmap_) old_ = SelectObject(dc_, bitmap_);
  }
  // Selects the DC's original object back before deleting the DC and the bitmap, because GDI
  // refuses to delete a bitmap that is still selected into a DC.
  ~Picture() {
    if (old_) SelectObject(dc_, old_);
    DeleteDC(dc_);
    if (bitmap_) DeleteObject(bitmap_);
  }
  bool Loaded() const { return bitmap_ != nullptr; }
  // Reads the dimensions from the bitmap's BITMAP record. If the picture never loaded, the
  // zero-filled record yields 0 by 0.
  SIZE Size() const {
    BITMAP info = {};
    GetObjectA(bitmap_, sizeof info, &info);
    return {info.bmWidth, info.bmHeight};
  }
  // Reads through the memory DC, so coordinates are bitmap pixels. A point outside the bitmap
  // gives CLR_INVALID.
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HBITMAP bitmap_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

class BoomvisPictures : public ::testing::Test {
 protected:
  // Loads the library once per test case. Each case then checks several pictures against this one
  // handle.
  void SetUp() override { module_ = LoadLibraryExA(folder_.PluginPath().c_str(), nullptr, 0); }
  void TearDown() override { FreeLibrary(module_); }
  void ExpectLampDots();
  void ExpectPanelWells();
  void ExpectStripInterior();
  void ExpectAnalogWell();
  void ExpectHolesUnderTheDiscs();
  void ExpectGlowFrames();

  PluginsFolder folder_;
  HMODULE module_ = nullptr;
};

// ASSERT_TRUE only leaves this helper, so a missing picture still lets the calling case go on to
// its other checks.
void ExpectSize(HMODULE module, int id, int width, int height) {
  const Picture picture(module, id);
  ASSERT_TRUE(picture.Loaded()) << id;
  EXPECT_EQ(picture.Size().cx, width) << id;
  EXPECT_EQ(picture.Size().cy, height) << id;
}

// Each case loads the library once: a Wine process costs seconds here.
TEST_F(BoomvisPictures, DigitalLampsPanelAndStrip) {
  // The four lamp pictures share one size.
  for (int id : {104, 105, 106, 107}) ExpectSize(module_, id, 34, 10);
  ExpectSize(module_, 101, 51, 116);
  ExpectSize(module_, 121, 51, 14);
  ExpectLampDots();
  ExpectPanelWells();
  ExpectStripInterior();
}

TEST_F(BoomvisPictures, AnalogWellAndWooferHoles) {
  ExpectSize(module_, 109, 51, 116);
  ExpectSize(module_, 118, 51, 116);
  ExpectAnalogWell();
  ExpectHolesUnderTheDiscs();
}

TEST_F(BoomvisPictures, GlowFrames) {
  ExpectSize(module_, 127, 51, 116);
  ExpectSize(module_, 128, 51, 116);
  ExpectGlowFrames();
}

void BoomvisPictures::ExpectLampDots() {
  const struct {
    int id;
    COLORREF dot, ground;
  } lamps[] = {{104, RGB(0, 208, 0), RGB(0, 120, 0)},
               {106, RGB(252, 248, 6), RGB(160, 160, 0)},
               {105, RGB(208, 0, 0), RGB(120, 0, 0)},
               {107, RGB(63, 63, 63), RGB(0, 0, 0)}};
  for (const auto& lamp : lamps) {
    const Picture picture(module_, lamp.id);
    int dots = 0;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 34; ++x) {
        // Dots sit on even columns and even rows. Columns 0 to 32 give 17 of them and rows 0 to 8
        // give 5, which is the 85 counted below.
        const bool dot = x % 2 == 0 && y % 2 == 0;
        dots += dot;
        ASSERT_EQ(Hex(picture.At(x, y)), Hex(dot ? lamp.dot : lamp.ground))
            << lamp.id << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(dots, 17 * 5);
  }
}

void BoomvisPictures::ExpectPanelWells() {
  const Picture panel(module_, 101);
  // Wells start every 14 rows and are 10 rows tall, which leaves 4-row gaps such as rows 22 to 25.
  // The last well ends before row 106.
  const int tops[] = {12, 26, 40, 54, 68, 82, 96};
  for (int top : tops) {
    for (int y = top; y < top + 10; ++y) {
      for (int x = 8; x <= 42; ++x) {
        // Unlike the lamps, the dots here fall on odd columns 9 to 41, still on even rows.
        const bool dot = x % 2 == 1 && y % 2 == 0;
        ASSERT_EQ(Hex(panel.At(x, y)), Hex(dot ? RGB(63, 64, 64) : RGB(0, 0, 0)))
            << x << "," << y;
      }
    }
  }
  // Grey bars between the wells, a near-black face beside them.
  for (int y = 22; y < 26; ++y) EXPECT_EQ(Hex(panel.At(25, y)), Hex(RGB(64, 64, 64))) << y;
  EXPECT_EQ(Hex(panel.At(5, 58)), Hex(RGB(2, 2, 2)));
  EXPECT_EQ(Hex(panel.At(45, 110)), Hex(RGB(2, 2, 2)));
}

void BoomvisPictures::ExpectStripInterior() {
  const Picture strip(module_, 121);
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 51; ++x) {
      COLORREF want = RGB(64, 64, 64);
      // The outer ring is tested first, so it wins. For example, (1,0) is black, while (2,1) is
      // light because the y == 1 test comes before the x == 2 test. Only the left and top edges
      // get the two-step bevel.
      if (x == 0 || x == 50 || y == 0 || y == 13) {
        want = RGB(0, 0, 0);
      } else if (x == 1 || y == 1) {
        want = RGB(143, 143, 144);
      } else if (x == 2 || y == 2) {
        want = RGB(79, 79, 80);
      }
      ASSERT_EQ(Hex(strip.At(x, y)), Hex(want)) << x << "," << y;
    }
  }
}

void BoomvisPictures::ExpectAnalogWell() {
  const Picture panel(module_, 109);
  // One well runs unbroken from row 11 to row 105, with the same dot phase as the digital wells.
  for (int y = 11; y <= 105; ++y) {
    for (int x = 8; x <= 42; ++x) {
      const bool dot = x % 2 == 1 && y % 2 == 0;
      ASSERT_EQ(Hex(panel.At(x, y)), Hex(dot ? RGB(63, 64, 64) : RGB(0, 0, 0))) << x << "," << y;
    }
  }
  // Rows 10 and 106 must not be black, which pins the well's top and bottom to exactly those rows.
  for (int y : {10, 106}) EXPECT_NE(Hex(panel.At(20, y)), Hex(RGB(0, 0, 0))) << y;
  EXPECT_EQ(Hex(panel.At(45, 58)), Hex(RGB(2, 2, 2)));
}

// Every pixel that the platform's ellipse covers at full level lies in a black hole.
void BoomvisPictures::ExpectHolesUnderTheDiscs() {
  const Picture box(module_, 118);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // The reference is drawn off screen at the picture's size, white first. The black brush and pen
  // then make every pixel that Ellipse touches, outline included, exactly black.
  HBITMAP discs = CreateCompatibleBitmap(screen, 51, 116);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, discs);
  const RECT all = {0, 0, 51, 116};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  // Ellipse excludes the right and bottom edges, so 6 to 46 spans 40 pixels, a diameter of 40.
  Ellipse(dc, 6, 67, 46, 107);   // woofer, radius 20 round (26, 87)
  Ellipse(dc, 10, 16, 40, 46);   // tweeter, radius 15 round (25, 31)
  int covered = 0;
  for (int y = 0; y < 116; ++y) {
    for (int x = 0; x < 51; ++x) {
      if (GetPixel(dc, x, y) != RGB(0, 0, 0)) continue;
      ++covered;
      EXPECT_EQ(Hex(box.At(x, y)), Hex(RGB(0, 0, 0))) << x << "," << y;
    }
  }
  // One disc alone falls short of this. The woofer covers about π·20² ≈ 1257 pixels and the
  // tweeter about π·15² ≈ 707, so the total, about 1964, clears 1800 only when both are drawn.
  EXPECT_GT(covered, 1800);  // both discs were drawn
  // The bitmap is selected out before it is deleted.
  SelectObject(dc, old);
  DeleteObject(discs);
  DeleteDC(dc);
  EXPECT_EQ(Hex(box.At(0, 0)), Hex(RGB(0, 0, 0)));
  EXPECT_EQ(Hex(box.At(1, 5)), Hex(RGB(143, 143, 144)));
  for (int y = 2; y < 14; ++y) EXPECT_EQ(Hex(box.At(25, y)), Hex(RGB(64, 64, 64))) << y;
  EXPECT_EQ(Hex(box.At(5, 58)), Hex(RGB(64, 64, 64)));
}

// Mirror images, the straight side of the frame against the player.
void BoomvisPictures::ExpectGlowFrames() {
  const Picture left(module_, 127), right(module_, 128);
  for (int y = 0; y < 116; ++y) {
    for (int x = 0; x < 51; ++x) {
      // Column x of the left frame must equal column 50 - x of the right frame, so column 25 is
      // compared with itself.
      ASSERT_EQ(Hex(left.At(x, y)), Hex(right.At(50 - x, y))) << x << "," << y;
    }
  }
  const COLORREF frame[] = {RGB(143, 143, 159), RGB(47, 47, 47), RGB(79, 79, 79)};
  // Any of the three frame shades counts, since the tests here only ask whether a pixel belongs to
  // the frame.
  const auto isFrame = [&](COLORREF c) { return c == frame[0] || c == frame[1] || c == frame[2]; };
  for (int x = 46; x <= 49; ++x) EXPECT_TRUE(isFrame(left.At(x, 58))) << x;
  EXPECT_TRUE(isFrame(left.At(2, 58)));
  EXPECT_TRUE(isFrame(left.At(45, 2)));
  EXPECT_TRUE(isFrame(left.At(45, 112)));
  // The centre and the corners stay black.
  for (const POINT p : {POINT{25, 58}, POINT{0, 0}, POINT{50, 58}, POINT{0, 115}}) {
    EXPECT_EQ(Hex(left.At(p.x, p.y)), Hex(RGB(0, 0, 0))) << p.x << "," << p.y;
  }
}

}  // namespace
