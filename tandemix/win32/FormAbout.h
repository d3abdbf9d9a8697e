// TAbout: the about box with its picture, version, credits and two link labels.
#pragma once

#include <windows.h>

#include "common/win32/Dialog.h"
#include "common/win32/Handles.h"
#include "tandemix/core/ShellStarter.h"

class TAbout final : public win32::Dialog {
 public:
  // The links open through the shell, as the help links do.
  TAbout(HINSTANCE instance, ShellStarter& shell);
  ~TAbout() override;

  // Creates the box hidden; it is shown modally on demand.
  bool Create(HWND owner);
  // Shows the box until it is closed; IDOK when closed with the OK button.
  int ShowModal();

 private:
  bool OnInit() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  HBRUSH OnCtlColorStatic(HDC dc, HWND control);
  bool OnSetCursor(HWND control);
  // Ends the modal showing; the box stays, hidden, for the next one.
  void Finish(int result);

  ShellStarter& shell_;
  HWND owner_ = nullptr;
  win32::Brush workspace_;
  win32::Font linkFont_;
  bool modal_ = false;
  int result_ = 0;
};
