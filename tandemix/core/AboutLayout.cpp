// The about box's label layout.
#include "tandemix/core/AboutLayout.h"

namespace {

constexpr int kMargin = 8;
constexpr int kOkWidth = 75;
constexpr int kOkHeight = 25;
constexpr int kRowGap = 3;

// A label in its row counted up from the bottom edge: the links' rows start above the button.
TRect Label(const TextSize& size, bool right, int row) {
  const int bottom = right ? kAboutHeight - kOkHeight - 2 * kMargin - (row - 2) * (size.height + kRowGap)
                           : kAboutHeight - kMargin - row * (size.height + kRowGap);
  const int left = right ? kAboutWidth - kMargin - size.width : kMargin;
  return {left, bottom - size.height, size.width, size.height};
}

}  // namespace

TAboutLayout ComputeAboutLayout(const AboutTexts& texts) {
  TAboutLayout l;
  l.ok = {kAboutWidth - kOkWidth - kMargin, kAboutHeight - kOkHeight - kMargin, kOkWidth, kOkHeight};
  l.credits = Label(texts.credits, false, 0);
  l.version = Label(texts.version, false, 1);
  l.address = Label(texts.address, true, 2);
  l.email = Label(texts.email, true, 3);
  return l;
}
