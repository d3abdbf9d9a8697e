// The poll's display and period, the buttons' commands and the wheel's modes.
#include "farpad/core/PlayerPanel.h"

#include <cstdio>

#include "rpc/protocol/RpcStatus.h"
#include "host/PlayerMessages.h"
#include "farpad/win32/resource.h"

namespace farpad {

namespace {

// C++ % truncates toward zero, so a negative value leaves a negative rest; adding the divisor
// brings it into [0, divisor), e.g. -90 % 3600 = -90, giving 3510.
int64_t FloorModulo(int64_t value, int64_t divisor) {
  int64_t rest = value % divisor;
  return rest < 0 ? rest + divisor : rest;
}

struct ButtonCommand {
  int controlId;
  uint32_t command;
};

// CommandOfButton searches this table front to back; a control id not listed here has no command.
constexpr ButtonCommand kButtonCommands[] = {
    {IDC_PREV, host::kCmdPrevious},     {IDC_PLAY, host::kCmdPlay},
    {IDC_PAUSE, host::kCmdPause},       {IDC_STOP, host::kCmdStop},
    {IDC_NEXT, host::kCmdNext},         {IDC_RWD, host::kCmdSkipBack},
    {IDC_FWD, host::kCmdSkipForward},   {IDC_VOLUP, host::kCmdVolumeUp},
    {IDC_VOLDOWN, host::kCmdVolumeDown},
};

constexpr int32_t kWheelSeeks = 1;
constexpr int32_t kWheelVolume = 2;

}  // namespace

// Positive positions lose their milliseconds; zero or negative ones are used as seconds unchanged.
// FloorModulo keeps only the seconds within the hour, so minutes stay 0 to 59 and "MM:SS" plus its
// zero fits in eight bytes. E.g. 3,725,000 ms gives 3725 s, then 125 s, then "02:05"; -90 gives
// 3510, then "58:30".
std::string ClockText(int32_t position) {
  int64_t seconds = position > 0 ? position / 1000 : position;
  int64_t ofHour = FloorModulo(seconds, 3600);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(ofHour / 60),
                static_cast<int>(ofHour % 60));
  return text;
}

const char* StatusText(int32_t status) {
  switch (status) {
    case static_cast<int32_t>(host::kStatusPlaying):
      return kPlayingText;
    case static_cast<int32_t>(host::kStatusPaused):
      return kPausedText;
    default:
      return kStoppedText;
  }
}

PollDisplay PlayerPanel::pollPlayer() {
  PollDisplay display;
  // Set before the calls, so one answered poll makes commands possible again after a failure; the
  // catch clears it.
  serverReachable_ = true;
  try {
    int32_t status = player_.SendMessage(host::kMsgPlayer, 0, host::kIpcIsPlaying);
    display.statusText = StatusText(status);
    // The position is asked for only while playing or paused, so a stopped player leaves the time
    // text empty.
    if (status == static_cast<int32_t>(host::kStatusPlaying) ||
        status == static_cast<int32_t>(host::kStatusPaused)) {
      display.timeText = ClockText(player_.SendMessage(host::kMsgPlayer,
                                                       host::kOutputTimePosition,
                                                       host::kIpcGetOutputTime));
    }
  } catch (const rpc::RpcException&) {
    display.statusText = kUnavailableText;
    display.timeText.clear();
    serverReachable_ = false;
  }
  // An unreachable server is polled every 5 seconds instead of every second.
  display.periodMilliseconds =
      serverReachable_ ? kPollPeriodMilliseconds : kUnavailablePeriodMilliseconds;
  return display;
}

bool PlayerPanel::sendPlayerCommand(uint32_t command) {
  // Refused without any call until a poll has reached the server.
  if (!serverReachable_) return false;
  try {
    player_.SendMessage(host::kMsgCommand, static_cast<int32_t>(command), 0);
    return true;
  } catch (const rpc::RpcException&) {
    // The server went away since the last poll; that poll's successor will say so.
    serverReachable_ = false;
    return false;
  }
}

std::optional<uint32_t> CommandOfButton(int controlId) {
  for (const ButtonCommand& entry : kButtonCommands) {
    if (entry.controlId == controlId) return entry.command;
  }
  return std::nullopt;
}

std::optional<uint32_t> WheelCommand(int32_t mouseWheelMode, int delta) {
  switch (mouseWheelMode) {
    case kWheelSeeks:
      // A zero delta counts as turned toward the user.
      return delta > 0 ? host::kCmdSkipForward : host::kCmdSkipBack;
    case kWheelVolume:
      return delta > 0 ? host::kCmdVolumeUp : host::kCmdVolumeDown;
    default:
      return std::nullopt;
  }
}

}  // namespace farpad
