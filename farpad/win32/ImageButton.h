// ImageButton: an owner-drawn push button showing a released picture, and a pressed one while held.
#pragma once

#include <windows.h>

#include <string>

#include "common/win32/Handles.h"

namespace farpad {

class ImageButton {
 public:
  // Loads the pictures named after the control's caption with "U" and "D" appended and gives
  // the control the released picture's size; false when a picture is missing. The control
  // hands the keys it has no use for to the dialog.
  bool Attach(HWND dialog, int controlId, HINSTANCE instance);
  // WM_DRAWITEM for this control.
  void Draw(const DRAWITEMSTRUCT& item) const;
  int ControlId() const { return controlId_; }

 private:
  int controlId_ = 0;
  win32::Bitmap released_;
  win32::Bitmap pressed_;
};

}  // namespace farpad
