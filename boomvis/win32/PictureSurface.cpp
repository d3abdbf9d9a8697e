// Memory surfaces holding pictures.
#include "boomvis/win32/PictureSurface.h"

namespace vis {

// The screen's device context serves only as the format to match. It is held just for this call.
win32::Bitmap ScreenPicture(int width, int height) {
  const win32::WindowDc screen(nullptr);
  return win32::Bitmap(CreateCompatibleBitmap(screen.get(), width, height));
}

bool PictureSurface::Load(HINSTANCE module, int pictureId) {
  return Hold(win32::Bitmap(LoadBitmapA(module, MAKEINTRESOURCEA(pictureId))));
}

bool PictureSurface::Create(int width, int height) { return Hold(ScreenPicture(width, height)); }

// Releases first, so a failure leaves the surface empty. A bitmap that is not kept goes with the
// parameter when this returns.
bool PictureSurface::Hold(win32::Bitmap bitmap) {
  Release();
  if (!bitmap) return false;
  dc_.reset(CreateCompatibleDC(nullptr));
  if (!dc_) return false;
  bitmap_ = std::move(bitmap);
  selection_.emplace(dc_.get(), bitmap_.get());
  return true;
}

// The selection is undone first, putting the surface's own picture back before the held bitmap is
// deleted; the surface goes last.
void PictureSurface::Release() {
  selection_.reset();
  bitmap_.reset();
  dc_.reset();
}

bool SharedSurface::Open() {
  Release();
  dc_.reset(CreateCompatibleDC(nullptr));
  return static_cast<bool>(dc_);
}

// Only the first eight pictures are kept. A ninth one is not stored and goes with the parameter.
void SharedSurface::Add(win32::Bitmap bitmap) {
  if (count_ < sizeof pictures_ / sizeof pictures_[0]) pictures_[count_++] = std::move(bitmap);
}

// Selects only when the index changes, so calling Show(2) twice selects once. The first selection
// is recorded so Release can put the surface's own picture back. An index at or past count_ leaves
// the shown picture as it is, but the surface is still returned.
HDC SharedSurface::Show(size_t index) {
  if (index != shown_ && index < count_) {
    if (!original_) {
      original_.emplace(dc_.get(), pictures_[index].get());
    } else {
      SelectObject(dc_.get(), pictures_[index].get());
    }
    shown_ = index;
  }
  return dc_.get();
}

// shown_ is set back to none, so the first Show after Open always selects.
void SharedSurface::Release() {
  original_.reset();
  for (win32::Bitmap& picture : pictures_) picture.reset();
  count_ = 0;
  shown_ = SIZE_MAX;
  dc_.reset();
}

}  // namespace vis
