// The mini-player's dealings with the player: the once-a-second poll, the buttons and the wheel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace farpad {

constexpr unsigned kPollTimer = 1;
constexpr unsigned kPollPeriodMilliseconds = 1000;
constexpr unsigned kUnavailablePeriodMilliseconds = 5000;

inline constexpr char kPlayingText[] = "Playing";
inline constexpr char kPausedText[] = "Paused";
inline constexpr char kStoppedText[] = "Stopped";
inline constexpr char kUnavailableText[] = "Unavailable";

// The player as farpad reaches it: RemoteSendMessage on the client binding. A failed call
// throws rpc::RpcException.
class RemotePlayer {
 public:
  virtual ~RemotePlayer() = default;
  virtual int32_t SendMessage(int32_t message, int32_t wParam, int32_t lParam) = 0;
};

// A position in milliseconds as "%M:%S" of a clock counted from midnight: positive positions
// are truncated to seconds, zero or less are taken as seconds; hours are dropped.
std::string ClockText(int32_t position);

// "Playing" for 1, "Paused" for 3, "Stopped" for anything else.
const char* StatusText(int32_t status);

// What one poll leaves on the screen, and when the next poll comes.
struct PollDisplay {
  std::string statusText;
  std::string timeText;
  unsigned periodMilliseconds = kPollPeriodMilliseconds;
};

class PlayerPanel {
 public:
  explicit PlayerPanel(RemotePlayer& player) : player_(player) {}

  // One tick of the poll timer: the status, and the position while playing or paused.
  PollDisplay pollPlayer();
  // Sends a command while the server is reachable; true when it went out and was answered.
  // A failed call is swallowed and counts the server as gone until the next poll.
  bool sendPlayerCommand(uint32_t command);
  // Cleared until the first poll has reached the server.
  bool serverReachable() const { return serverReachable_; }

 private:
  RemotePlayer& player_;
  bool serverReachable_ = false;
};

// The host command of an image button, by control id (none for the file button and others).
std::optional<uint32_t> CommandOfButton(int controlId);

// The command of one wheel event in a wheel mode; positive delta is turned away from the user.
std::optional<uint32_t> WheelCommand(int32_t mouseWheelMode, int delta);

}  // namespace farpad
