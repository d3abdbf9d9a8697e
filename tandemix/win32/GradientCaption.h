// The gradient title bar: application name in bold, the caption, and a colour fade behind them.
#pragma once

#include <windows.h>

#include <string>

#include "tandemix/core/CaptionBand.h"

class GradientCaption {
 public:
  std::string AppNameText;
  std::string CompanyText;

  void Attach(HWND window) { window_ = window; }
  TGradientMode GradientMode() const { return mode_; }
  // Changes the mode and has the title bar redrawn.
  void SetGradientMode(TGradientMode mode);
  // Lets the painter see the window's messages first; true when it has set the result.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

 private:
  void Paint();

  HWND window_ = nullptr;
  TGradientMode mode_ = geSmart;
  bool active_ = true;
};
