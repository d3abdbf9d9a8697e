// farpad's settings: their start values, the settings key's values, and reading and storing them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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

// The open settings key: values read in two steps (size, then bytes) and values written.
class SettingsKey {
 public:
  virtual ~SettingsKey() = default;
  // The stored value's size in bytes; false when the value is missing.
  virtual bool ValueSize(const char* name, uint32_t& size) = 0;
  // Reads the value into `buffer`; false when it cannot be read or needs more than `capacity`
  // bytes. `size` receives the number of bytes read.
  virtual bool ReadValue(const char* name, uint8_t* buffer, uint32_t capacity,
                         uint32_t& size) = 0;
  // A 32-bit number (REG_DWORD) and a text with its terminating zero (REG_SZ); failures are
  // silent, as the values in memory stay in use anyway.
  virtual void WriteNumber(const char* name, int32_t value) = 0;
  virtual void WriteText(const char* name, const std::string& text) = 0;
};

// Where the settings key lives (the current user's registry in the program).
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The key for reading; null when it does not exist.
  virtual std::unique_ptr<SettingsKey> OpenForReading() = 0;
  // The key for writing, created when missing; null when it cannot be opened.
  virtual std::unique_ptr<SettingsKey> OpenForWriting() = 0;
};

// Fills `settings` from the store. A missing key or value keeps the field; a value that is
// there but cannot be read, or does not fit its field (a host of more than 127 characters, a
// number that is not exactly 4 bytes), gives the field its default.
void readClientSettings(SettingsStore& store, ClientSettings& settings);

// The port number in decimal, with a minus sign when negative.
std::string MakePortText(int32_t portNumber);

// "Port Number", "Host" and "MouseWheelMode", in that order.
void storeConnectionSettings(SettingsStore& store, const ClientSettings& settings);

// "VertPosition" and "HorizPosition"; the settings in memory are not changed.
void storeWindowPosition(SettingsStore& store, int32_t top, int32_t left);

}  // namespace farpad
