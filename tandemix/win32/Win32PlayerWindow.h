// The player's main window reached through the Win32 window functions.
#pragma once

#include "tandemix/core/PlayerWindow.h"

class Win32PlayerWindow final : public PlayerWindow {
 public:
  PlayerHandle Find() override;
  int32_t Send(PlayerHandle window, uint32_t message, uint32_t wParam, int32_t lParam) override;
  void Post(PlayerHandle window, uint32_t message, uint32_t wParam, int32_t lParam) override;
};
