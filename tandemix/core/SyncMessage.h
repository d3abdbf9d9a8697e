// Sync messages: one decimal digit code, then a payload, built and split without any I/O.
#pragma once

#include <cstdint>
#include <string>

// Message codes; the others (2, 8, 9) are never sent and every role ignores them.
enum SyncCode : int {
  kSyncChat = 0,
  kSyncStatus = 1,
  kSyncPlayPause = 3,
  kSyncSynchronize = 4,
  kSyncStop = 5,
  kSyncSelectMusic = 6,
  kSyncSound = 7,
};

// Status texts a client reports with code 1; "Connect" is shown by the server, never sent.
inline constexpr const char kReportPlaying[] = "Playing";
inline constexpr const char kReportPaused[] = "Paused";
inline constexpr const char kReportStopped[] = "Stopped";
inline constexpr const char kReportSynchronized[] = "Synchronized";
inline constexpr const char kReportMusicSelected[] = "Music Selected";
inline constexpr const char kReportSoundChanged[] = "Sound Changed";

struct SyncMessage {
  int code;
  std::string payload;
};

struct SoundPositions {
  uint16_t volume;   // 0 full volume .. 100 silent
  uint16_t balance;  // 0 fully left, 100 centre, 200 fully right
};

// Code digit followed by the payload, nothing added.
std::string BuildSyncMessage(SyncCode code, const std::string& payload = std::string());
// "1" + status text.
std::string BuildStatusReport(const std::string& status);
// "0" + sender's local address + ": " + the typed line.
std::string BuildChatMessage(const std::string& localAddress, const std::string& line);
// "7" + volume + ":" + balance + ";", both plain decimal.
std::string BuildSoundMessage(int volume, int balance);

// Whatever one read delivered, as code and payload. Throws EConvertError when the text is
// empty or its first byte is not a decimal digit.
SyncMessage SplitSyncMessage(const std::string& text);

// Volume before the first ":", balance between it and the first ";" after it, each kept to
// its low 16 bits; the rest is ignored. Throws EConvertError for a missing separator or a
// part that is not a decimal integer.
SoundPositions ParseSoundPayload(const std::string& payload);

// A decimal integer: optional sign, then digits, within 32 bits. Throws EConvertError with
// the whole text otherwise.
int32_t ParseDecimalInteger(const std::string& text);
