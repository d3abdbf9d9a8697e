// farpad's settings: their start values, the settings key's values, and reading and storing them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/core/SettingsKey.h"

namespace farpad {

inline constexpr char kSettingsSubkey[] = "Software\\Quorvik Software\\Farcontrol\\Client";
inline constexpr char kHostValue[] = "Host";
inline constexpr char kPortNumberValue[] = "Port Number";
inline constexpr char kMouseWheelModeValue[] = "MouseWheelMode";
inline constexpr char kVertPositionValue[] = "VertPosition";
inline constexpr char kHorizPositionValue[] = "HorizPosition";

inline constexpr char kDefaultHost[] = "localhost";
constexpr int32_t kDefaultPortNumber = 8000;
constexpr int32_t kDefaultMouseWheelMode = 0;
constexpr int32_t kDefaultPosition = 0;

// Fixed-size text fields: at most one character less than their size.
constexpr size_t kHostFieldSize = 128;
constexpr size_t kPickedFileFieldSize = 128;
constexpr size_t kFileListTextSize = 32768;

struct ClientSettings {
  std::string host = kDefaultHost;
  int32_t portNumber = kDefaultPortNumber;
  std::string portText;  // made once, after the settings have been read
  std::string protocolSequence = "ncacn_ip_tcp";
  int32_t mouseWheelMode = kDefaultMouseWheelMode;
  int32_t vertPosition = kDefaultPosition;
  int32_t horizPosition = kDefaultPosition;
  std::string pickedFile;
  std::string fileListText;
};

// Fills `settings` from the store, each value in two steps: its size, then its bytes (whatever
// its type). A missing key or value keeps the field; a value that is there but cannot be read,
// or does not fit its field (a host of more than 127 characters, a number that is not exactly
// 4 bytes), gives the field its default.
void readClientSettings(common::SettingsStore& store, ClientSettings& settings);

// The port number in decimal, with a minus sign when negative.
std::string MakePortText(int32_t portNumber);

// "Port Number", "Host" and "MouseWheelMode", in that order.
// Failures are silent, as the values in memory stay in use anyway.
void storeConnectionSettings(common::SettingsStore& store, const ClientSettings& settings);

// "VertPosition" and "HorizPosition"; the settings in memory are not changed.
void storeWindowPosition(common::SettingsStore& store, int32_t top, int32_t left);

}  // namespace farpad
