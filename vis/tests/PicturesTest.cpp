// The pictures inside vis_boomvis.dll as the plug-in loads them: sizes, and the pixels the
// drawing relies on (lamp wells, dot grids, the strip's interior).
#include <gtest/gtest.h>

#include <string>

#include "vis/tests/BoomvisTestSupport.h"

using namespace boomvis_test;

namespace {

// One picture of the library selected into a memory surface.
class Picture {
 public:
  // Selects the bitmap only when it loaded, so old_ stays null for a missing picture and the
  // destructor then skips the restore.
  Picture(HMODULE module, int id)
      : bitmap_(LoadBitmapA(module, MAKEINTRESOURCEA(id))), dc_(CreateCompatibleDC(nullptr)) {
    if (bitmap_) old_ = SelectObject(dc_, bitmap_);
  }
  // Puts the DC's original object back before deleting the DC and the bitmap, since GDI will not
  // delete a bitmap still selected into a DC.
  ~Picture() {
    if (old_) SelectObject(dc_, old_);
    DeleteDC(dc_);
    if (bitmap_) DeleteObject(bitmap_);
  }
  bool Loaded() const { return bitmap_ != nullptr; }
  SIZE Size() const {
    BITMAP info = {};
    GetObjectA(bitmap_, sizeof info, &info);
    return {info.bmWidth, info.bmHeight};
  }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HBITMAP bitmap_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

class BoomvisPictures : public ::testing::Test {
 protected:
  void SetUp() override { module_ = LoadLibraryExA(folder_.PluginPath().c_str(), nullptr, 0); }
  void TearDown() override { FreeLibrary(module_); }

  PluginsFolder folder_;
  HMODULE module_ = nullptr;
};

// Each entry is an id with its width and height; ASSERT_TRUE ends the test at the first missing
// picture, before its size is read.
TEST_F(BoomvisPictures, SizesAreAsTheDrawingExpects) {
  const struct {
    int id, width, height;
  } pictures[] = {{101, 51, 116}, {104, 34, 10}, {105, 34, 10}, {106, 34, 10},
                  {107, 34, 10},  {121, 51, 14}};
  for (const auto& p : pictures) {
    const Picture picture(module_, p.id);
    ASSERT_TRUE(picture.Loaded()) << p.id;
    EXPECT_EQ(picture.Size().cx, p.width) << p.id;
    EXPECT_EQ(picture.Size().cy, p.height) << p.id;
  }
}

// Every lamp is 34 by 10 and must show its dot colour exactly where both x and y are even, and its
// ground colour everywhere else.
TEST_F(BoomvisPictures, LampsHaveADotAtEveryEvenColumnOfEveryEvenRow) {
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
        const bool dot = x % 2 == 0 && y % 2 == 0;
        dots += dot;
        ASSERT_EQ(Hex(picture.At(x, y)), Hex(dot ? lamp.dot : lamp.ground))
            << lamp.id << " at " << x << "," << y;
      }
    }
    // 17 even columns out of 34 times 5 even rows out of 10 gives 85 dots.
    EXPECT_EQ(dots, 17 * 5);
  }
}

// Seven wells start 14 rows apart, each 10 rows tall and 35 columns wide (8 to 42); here the dots
// fall on odd columns, not the lamps' even ones.
TEST_F(BoomvisPictures, PanelWellsShowTheUnlitPatternWhereTheLampsGo) {
  const Picture panel(module_, 101);
  const int tops[] = {12, 26, 40, 54, 68, 82, 96};
  for (int top : tops) {
    for (int y = top; y < top + 10; ++y) {
      for (int x = 8; x <= 42; ++x) {
        const bool dot = x % 2 == 1 && y % 2 == 0;
        ASSERT_EQ(Hex(panel.At(x, y)), Hex(dot ? RGB(63, 64, 64) : RGB(0, 0, 0)))
            << x << "," << y;
      }
    }
  }
  // Grey bars between the wells, a near-black face beside them.
  for (int y = 22; y < 26; ++y) EXPECT_EQ(Hex(panel.At(25, y)), Hex(RGB(64, 64, 64))) << y;
  // Two points outside the wells, on the left and lower right of the face.
  EXPECT_EQ(Hex(panel.At(5, 58)), Hex(RGB(2, 2, 2)));
  EXPECT_EQ(Hex(panel.At(45, 110)), Hex(RGB(2, 2, 2)));
}

TEST_F(BoomvisPictures, StripHasAPlainGreyInterior) {
  const Picture strip(module_, 121);
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 51; ++x) {
      COLORREF want = RGB(64, 64, 64);
      // The outer edge is tested first, so the black border wins at every corner; the light and
      // dark layers run only along the left and top.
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

}  // namespace
