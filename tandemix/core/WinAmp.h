// TWinAmp: drives the local player through its main window, gated on the player's version.
#pragma once

#include <cstdint>
#include <string>

#include "tandemix/core/PlayerWindow.h"

enum TWinAmpStatus { waStopped = 0, waPlaying = 1, waPaused = 2, waError = 3 };
enum TButtonVariant { bvNormal = 0, bvSecond = 1, bvThird = 2 };

// Version text for the player's version word ("v1.60" for 0x16AF). Throws EConvertError
// when the second hexadecimal digit is a letter.
std::string DecodeVersion(uint32_t answer);

// Whether a player of this version receives queries and commands.
bool VersionPassesGate(const std::string& version, bool allowNewer);

// Command number of a play, pause or stop button variant; 0 for a variant outside the three.
uint32_t PlayCommand(TButtonVariant variant);
uint32_t PauseCommand(TButtonVariant variant);
uint32_t StopCommand(TButtonVariant variant);

class TWinAmp {
 public:
  explicit TWinAmp(PlayerWindow& window) : window_(window) {}

  bool AllowNewer = false;

  PlayerHandle Handle();
  std::string Version();
  TWinAmpStatus Status();
  int32_t Length();
  int32_t Position();
  void SetPosition(int32_t milliseconds);

  // Message 1024 with wParam = value and lParam = id; -1 when refused.
  int32_t QueryPlayer(uint32_t id, int32_t value);
  // Message 273 with wParam = command; -1 when refused.
  int32_t SendCommand(uint32_t command);

  int32_t ClearPlaylist();
  void AddFile(const std::string& path);
  void Play(TButtonVariant variant);
  void Pause(TButtonVariant variant);
  void Stop(TButtonVariant variant);

 private:
  bool Gate();

  PlayerWindow& window_;
};
