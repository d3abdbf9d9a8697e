// The splitter between the client list and the buttons: a thin bar dragged up and down.
#pragma once

#include <windows.h>

#include <functional>

#include "common/win32/BaseWindow.h"

class Splitter final : public win32::BaseWindow {
 public:
  // Told the pixels the bar was dragged by since it was grabbed (it follows the drag, so each
  // move is measured from where it was grabbed).
  using DragHandler = std::function<void(int deltaY)>;

  explicit Splitter(DragHandler onDrag) : onDrag_(std::move(onDrag)) {}
  ~Splitter() override = default;

  // A child of `parent` with this control id; nullptr when it cannot be made.
  HWND Create(HWND parent, HINSTANCE instance, int id);

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnButtonDown(int y);
  void OnMouseMove(int y);
  void OnDragEnd(bool buttonUp);

  DragHandler onDrag_;
  bool dragging_ = false;
  int grabY_ = 0;
};
