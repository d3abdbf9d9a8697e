// CHLink: a static text that behaves as a web link (colours by state, hand cursor, click to
// open, context menu to open, copy, save as a shortcut or show its properties).
#pragma once

#include <windows.h>

#include <string>

#include "farpad/core/LinkState.h"
#include "common/win32/Handles.h"

namespace farpad {

class CHLink {
 public:
  CHLink() = default;
  ~CHLink() { Detach(); }
  CHLink(const CHLink&) = delete;
  CHLink& operator=(const CHLink&) = delete;

  // Takes over a static text of a dialog; linkText becomes its text.
  bool Attach(HWND control, HINSTANCE instance);
  void Detach();

  void SetUrl(std::string url) { linkUrl_ = std::move(url); }
  const std::string& linkText() const { return linkText_; }
  const std::string& linkUrl() const { return linkUrl_; }
  int linkState() const { return state_.linkState(); }
  HWND Handle() const { return control_; }

  // The colour request the parent received for this control, handed back: the brush to
  // answer with, or null for the default painting.
  HBRUSH OnCtlColor(HDC dc);

 private:
  static LRESULT CALLBACK SubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR id, DWORD_PTR self);
  // True when the message is fully handled and must not reach the static's own procedure.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void OnMouseMove(POINT point);
  void OnCaptureChanged(HWND gaining);
  void OnContextMenu(LPARAM screenPoint);
  void OnCommand(int id);
  void Open();
  void CopyShortcut();
  void AddShortcut(int folder);
  void ShowProperties();
  void Redraw();
  HWND Owner() const { return ::GetParent(control_); }

  HWND control_ = nullptr;
  HINSTANCE instance_ = nullptr;
  std::string linkText_;
  std::string linkUrl_;
  LinkState state_;
  bool menuOpen_ = false;
  HCURSOR linkCursor_ = nullptr;
  HCURSOR arrowCursor_ = nullptr;
  win32::Font underlined_;
};

}  // namespace farpad
