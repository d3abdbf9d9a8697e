// The player's main window as the player-control component reaches it: find, send, post.
#pragma once

#include <cstdint>

using PlayerHandle = uintptr_t;  // 0: no window

// The longest a send waits for the player. A player answers at once, but a Play that opens
// the sound device can take seconds; one that has not answered by then is hung (and a window
// the system counts as hung is given up at once).
inline constexpr unsigned kPlayerAnswerMilliseconds = 5000;

class PlayerWindow {
 public:
  virtual ~PlayerWindow() = default;
  // First top-level window of the player's class, whatever its title; 0 when there is none.
  virtual PlayerHandle Find() = 0;
  // Sends and waits for the window's answer, for at most kPlayerAnswerMilliseconds: a window
  // that does not answer in time counts as answering 0, so its version reads v0.00 and the
  // version gate refuses it.
  virtual int32_t Send(PlayerHandle window, uint32_t message, uint32_t wParam, int32_t lParam) = 0;
  // Queues the message and returns at once.
  virtual void Post(PlayerHandle window, uint32_t message, uint32_t wParam, int32_t lParam) = 0;
};
