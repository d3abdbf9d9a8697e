// Which remote window messages reach the player: its command message and its own message range.
#pragma once

#include <cstdint>

#include "host/PlayerMessages.h"

namespace farplug {

// Messages whose parameters are addresses (text, copy-data and the like) would let a remote
// caller make the player read or write its own memory; they never leave farplug.
inline constexpr bool PassesToPlayer(int32_t message) {
  return message == static_cast<int32_t>(host::kMsgCommand) ||
         (message >= static_cast<int32_t>(host::kMsgPlayer) && message <= 0x7FFF);
}

}  // namespace farplug
