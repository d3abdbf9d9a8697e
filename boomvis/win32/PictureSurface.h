// Memory drawing surfaces compatible with the screen that hold the modules' pictures.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "common/win32/Handles.h"

namespace vis {

// One surface with one picture selected for its whole life; the surface's own first picture
// is put back before either is deleted.
class PictureSurface {
 public:
  // A picture from the plug-in's resources.
  bool Load(HINSTANCE module, int pictureId);
  // A blank picture of this size, compatible with the screen.
  bool Create(int width, int height);
  void Release();
  HDC dc() const { return dc_.get(); }
  explicit operator bool() const { return selection_.has_value(); }

 private:
  bool Hold(win32::Bitmap bitmap);

  win32::MemoryDc dc_;
  win32::Bitmap bitmap_;
  std::optional<win32::Selection> selection_;  // declared last: undone first
};

// One surface that shows one of several pictures at a time.
class SharedSurface {
 public:
  bool Open();
  // Takes ownership of a picture; its index is the order of adding.
  void Add(win32::Bitmap bitmap);
  HDC Show(size_t index);
  void Release();
  HDC dc() const { return dc_.get(); }

 private:
  win32::MemoryDc dc_;
  win32::Bitmap pictures_[8];
  size_t count_ = 0;
  size_t shown_ = SIZE_MAX;
  std::optional<win32::Selection> original_;
};

// A picture compatible with the screen.
win32::Bitmap ScreenPicture(int width, int height);

}  // namespace vis
