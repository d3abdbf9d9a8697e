// Building and splitting sync messages, and the sound payload.
#include "tandemix/core/SyncMessage.h"

#include <limits>

#include "tandemix/core/ConvertError.h"

std::string BuildSyncMessage(SyncCode code, const std::string& payload) {
  return std::string(1, static_cast<char>('0' + code)) + payload;
}

std::string BuildStatusReport(const std::string& status) {
  return BuildSyncMessage(kSyncStatus, status);
}

std::string BuildChatMessage(const std::string& localAddress, const std::string& line) {
  return BuildSyncMessage(kSyncChat, localAddress + ": " + line);
}

std::string BuildSoundMessage(int volume, int balance) {
  return BuildSyncMessage(kSyncSound, std::to_string(volume) + ":" + std::to_string(balance) + ";");
}

SyncMessage SplitSyncMessage(const std::string& text) {
  // The code is the first character converted on its own, so "" and "x" fail with that text.
  if (text.empty()) ThrowNotAnInteger(std::string());
  const char first = text[0];
  if (first < '0' || first > '9') ThrowNotAnInteger(std::string(1, first));
  return SyncMessage{first - '0', text.substr(1)};
}

int32_t ParseDecimalInteger(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) ThrowNotAnInteger(text);
  // Accumulated as a magnitude in 64 bits, so overflow is seen before it happens.
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') ThrowNotAnInteger(text);
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) ThrowNotAnInteger(text);
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

SoundPositions ParseSoundPayload(const std::string& payload) {
  // A missing separator leaves an empty part, which fails to convert as "".
  const size_t colon = payload.find(':');
  const std::string volumeText = colon == std::string::npos ? std::string() : payload.substr(0, colon);
  const std::string rest = colon == std::string::npos ? payload : payload.substr(colon + 1);
  const size_t semicolon = rest.find(';');
  const std::string balanceText =
      semicolon == std::string::npos ? std::string() : rest.substr(0, semicolon);
  const int32_t volume = ParseDecimalInteger(volumeText);
  const int32_t balance = ParseDecimalInteger(balanceText);
  return SoundPositions{static_cast<uint16_t>(volume), static_cast<uint16_t>(balance)};
}
