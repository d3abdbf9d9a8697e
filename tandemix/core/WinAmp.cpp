// TWinAmp: version decoding and gate, and the player operations built on them.
#include "tandemix/core/WinAmp.h"

#include <cstdio>

#include "host/PlayerMessages.h"
#include "tandemix/core/ConvertError.h"

namespace {

// A version word paired with the digits shown in its place; looked up only when the word's second
// hexadecimal digit is 5 or 6.
struct KnownVersion {
  uint32_t answer;
  const char* digits;
};

// Version words whose hexadecimal digits do not read as the version.
constexpr KnownVersion kKnownVersions[] = {
    {0x1551, "155"}, {0x16A0, "16b"}, {0x16AF, "160"},  {0x16B0, "161"},
    {0x16B1, "162"}, {0x16B3, "164"}, {0x16B4, "1666"}, {0x16B5, "169"},
};

constexpr char kOldest[] = "v1.55";
constexpr char kTooNew[] = "v2.0";
constexpr char kSeekable[] = "v1.6";

}  // namespace

std::string DecodeVersion(uint32_t answer) {
  char hex[16];
  // The first hex digit becomes the major number and the rest the minor; e.g. 0x2010 gives "2010",
  // its third digit is dropped to "200", and the result is "v2.00".
  std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(answer));
  std::string digits = hex;

  const char second = digits[1];
  // A letter in the second digit, e.g. 0x1A00, throws before the table is consulted.
  if (second < '0' || second > '9') ThrowNotAnInteger(std::string(1, second));
  if (second == '5' || second == '6') {
    for (const KnownVersion& known : kKnownVersions) {
      // A second digit of 5 or 6 with no table entry keeps all four digits, so 0x1500 gives
      // "v1.500".
      if (known.answer == answer) digits = known.digits;
    }
  } else {
    digits.erase(2, 1);
  }
  return "v" + digits.substr(0, 1) + "." + digits.substr(1);
}

bool VersionPassesGate(const std::string& version, bool allowNewer) {
  // Byte-wise text comparison, the shorter text first when one begins the other.
  if (version.compare(kOldest) < 0) return false;
  // "v1.55" itself passes; "v2.0" and "v2.00" fail unless allowNewer; as text, "v1.6" sorts above
  // "v1.55" because '6' is above '5'.
  return allowNewer || version.compare(kTooNew) < 0;
}

uint32_t PlayCommand(TButtonVariant variant) {
  switch (variant) {
    case bvNormal: return host::kCmdPlay;
    case bvSecond: return host::kCmdPlaySecond;
    case bvThird: return host::kCmdPlayThird;
  }
  // 0 is read by the Play, Pause and Stop methods as nothing to send.
  return 0;
}

uint32_t PauseCommand(TButtonVariant variant) {
  switch (variant) {
    case bvNormal: return host::kCmdPause;
    case bvSecond: return host::kCmdPauseSecond;
    case bvThird: return host::kCmdPauseThird;
  }
  return 0;
}

uint32_t StopCommand(TButtonVariant variant) {
  switch (variant) {
    case bvNormal: return host::kCmdStop;
    case bvSecond: return host::kCmdStopSecond;
    case bvThird: return host::kCmdStopThird;
  }
  return 0;
}

PlayerHandle TWinAmp::Handle() { return window_.Find(); }

std::string TWinAmp::Version() {
  const PlayerHandle window = window_.Find();
  // With no window the text is empty, which sorts below kOldest, so Gate and SetPosition refuse.
  if (window == 0) return std::string();
  const int32_t answer = window_.Send(window, host::kMsgPlayer, 0, host::kIpcGetVersion);
  return DecodeVersion(static_cast<uint32_t>(answer));
}

// Each step looks the window up again, as the player may come or go between them.
bool TWinAmp::Gate() {
  if (window_.Find() == 0) return false;
  // A version word that DecodeVersion rejects throws EConvertError here, out of every gated query
  // and command.
  if (Version().compare(kOldest) < 0) return false;
  if (!AllowNewer && Version().compare(kTooNew) >= 0) return false;
  return true;
}

int32_t TWinAmp::QueryPlayer(uint32_t id, int32_t value) {
  if (!Gate()) return -1;
  const PlayerHandle window = window_.Find();
  // The window can close after the gate passed, so it is looked up once more before sending.
  if (window == 0) return -1;
  return window_.Send(window, host::kMsgPlayer, static_cast<uint32_t>(value),
                      static_cast<int32_t>(id));
}

int32_t TWinAmp::SendCommand(uint32_t command) {
  if (!Gate()) return -1;
  const PlayerHandle window = window_.Find();
  if (window == 0) return -1;
  return window_.Send(window, host::kMsgCommand, command, 0);
}

TWinAmpStatus TWinAmp::Status() {
  // The -1 of a refused query and any answer other than the three known states give waError.
  switch (QueryPlayer(host::kIpcIsPlaying, 0)) {
    case host::kStatusStopped: return waStopped;
    case host::kStatusPlaying: return waPlaying;
    case host::kStatusPaused: return waPaused;
    default: return waError;
  }
}

int32_t TWinAmp::Length() {
  return QueryPlayer(host::kIpcGetOutputTime, host::kOutputTimeLength);
}

int32_t TWinAmp::Position() {
  return QueryPlayer(host::kIpcGetOutputTime, host::kOutputTimePosition);
}

void TWinAmp::SetPosition(int32_t milliseconds) {
  // Below "v1.6", which includes v1.55 and an empty version, no jump is sent; this comes before
  // QueryPlayer's own gate.
  if (Version().compare(kSeekable) < 0) return;
  QueryPlayer(host::kIpcJumpToTime, milliseconds);
}

int32_t TWinAmp::ClearPlaylist() { return QueryPlayer(host::kIpcClearPlaylist, 0); }

void TWinAmp::AddFile(const std::string& path) {
  // Only the window's presence is checked here, not the version gate.
  if (window_.Find() == 0) return;
  // Every byte goes as 0..255, then the zero that makes the player act on the path.
  for (size_t i = 0; i <= path.size(); ++i) {
    const uint32_t code = i < path.size() ? static_cast<unsigned char>(path[i]) : 0;
    const PlayerHandle window = window_.Find();
    // If the window closes partway, the rest of the path and its closing zero are not posted.
    if (window == 0) return;
    // Posted rather than sent, so AddFile can return before the player has handled the characters.
    window_.Post(window, host::kMsgPlayer, code, host::kIpcPlayFileChar);
  }
}

void TWinAmp::Play(TButtonVariant variant) {
  // A variant that yields 0 sends nothing.
  if (const uint32_t command = PlayCommand(variant)) SendCommand(command);
}

void TWinAmp::Pause(TButtonVariant variant) {
  if (const uint32_t command = PauseCommand(variant)) SendCommand(command);
}

void TWinAmp::Stop(TButtonVariant variant) {
  if (const uint32_t command = StopCommand(variant)) SendCommand(command);
}
