// TAbout: the about box with its picture, version, credits and two link labels.
#pragma once

#include <windows.h>

#include "tandemix/core/ShellStarter.h"

class TAbout {
 public:
  // The links open through the shell, as the help links do.
  explicit TAbout(ShellStarter& shell) : shell_(shell) {}
  ~TAbout();
  TAbout(const TAbout&) = delete;
  TAbout& operator=(const TAbout&) = delete;

  // Creates the box hidden; it is shown modally on demand.
  bool Create(HINSTANCE instance, HWND owner);
  // Shows the box until it is closed; IDOK when closed with the OK button.
  int ShowModal();
  HWND Handle() const { return dialog_; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  HBRUSH OnCtlColorStatic(HDC dc, HWND control);
  bool OnSetCursor(HWND control);
  void OnCommand(int id, int code);
  void End(int result);

  ShellStarter& shell_;
  HWND owner_ = nullptr;
  HWND dialog_ = nullptr;
  HBRUSH workspace_ = nullptr;
  HFONT linkFont_ = nullptr;
  bool modal_ = false;
  int result_ = 0;
};
