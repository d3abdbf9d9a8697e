// Message and command numbers of the player's main window: the one place they are named.
#pragma once

#include <cstdint>

namespace host {

// Class name of the player's main window, whatever its title.
inline constexpr const char kPlayerWindowClass[] = "Winamp v1.x";

// Window messages the player's main window takes.
inline constexpr uint32_t kMsgKeyDown = 256;   // posted keys act as if typed into the player
inline constexpr uint32_t kMsgKeyUp = 257;
inline constexpr uint32_t kMsgCommand = 273;   // wParam: one of the commands below, lParam 0
inline constexpr uint32_t kMsgPlayer = 1024;   // lParam: one of the player ids below
inline constexpr uint32_t kMsgMove = 3;        // watched on the player's window, never sent
inline constexpr uint32_t kMsgSize = 5;

// Player message ids (lParam of kMsgPlayer) and what wParam carries.
inline constexpr uint32_t kIpcGetVersion = 0;         // wParam 0; answer: version word
inline constexpr uint32_t kIpcPlayFileChar = 100;     // wParam: one byte of a path, zero ends it
inline constexpr uint32_t kIpcClearPlaylist = 101;    // wParam 0
inline constexpr uint32_t kIpcChangeDirChar = 103;    // wParam: one byte of a folder, zero ends it
inline constexpr uint32_t kIpcIsPlaying = 104;        // answer: 1 playing, 3 paused, 0 stopped
inline constexpr uint32_t kIpcGetOutputTime = 105;    // wParam 0: position in ms; 1: length in s
inline constexpr uint32_t kIpcJumpToTime = 106;       // wParam: position in ms

inline constexpr uint32_t kStatusStopped = 0;
inline constexpr uint32_t kStatusPlaying = 1;
inline constexpr uint32_t kStatusPaused = 3;

inline constexpr uint32_t kOutputTimePosition = 0;
inline constexpr uint32_t kOutputTimeLength = 1;

// Command numbers (wParam of kMsgCommand).
inline constexpr uint32_t kCmdPrevious = 40044;
inline constexpr uint32_t kCmdPlay = 40045;
inline constexpr uint32_t kCmdPause = 40046;
inline constexpr uint32_t kCmdStop = 40047;
inline constexpr uint32_t kCmdNext = 40048;
inline constexpr uint32_t kCmdVolumeUp = 40058;
inline constexpr uint32_t kCmdVolumeDown = 40059;
inline constexpr uint32_t kCmdSkipForward = 40060;
inline constexpr uint32_t kCmdSkipBack = 40061;
// The two other variants of play, pause and stop.
inline constexpr uint32_t kCmdPlayThird = 40145;
inline constexpr uint32_t kCmdPauseThird = 40146;
inline constexpr uint32_t kCmdStopThird = 40147;
inline constexpr uint32_t kCmdPlaySecond = 40155;
inline constexpr uint32_t kCmdPauseSecond = 40156;
inline constexpr uint32_t kCmdStopSecond = 40157;

}  // namespace host
