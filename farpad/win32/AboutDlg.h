// CAboutDlg: the program's name, version and icon, with two links to its maker.
#pragma once

#include <windows.h>

#include "farpad/win32/HLink.h"
#include "common/win32/Dialog.h"

namespace farpad {

class CAboutDlg : public win32::Dialog {
 public:
  explicit CAboutDlg(HINSTANCE instance);

 protected:
  bool OnInit() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  CHLink homePage_;
  CHLink email_;
};

}  // namespace farpad
