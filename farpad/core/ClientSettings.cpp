// Reading farpad's settings in two steps per value, and storing them.
#include "farpad/core/ClientSettings.h"

#include <algorithm>

namespace farpad {

namespace {

// The second step reads at most the field's size, so a longer stored value fails to read
// instead of running past the field.
void ReadNumber(SettingsKey& key, const char* name, int32_t& field, int32_t fallback) {
  uint32_t size = 0;
  if (!key.ValueSize(name, size)) return;
  uint8_t bytes[4] = {};
  uint32_t read = 0;
  if (!key.ReadValue(name, bytes, sizeof bytes, read) || read != sizeof bytes) {
    field = fallback;
    return;
  }
  uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                   static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  field = static_cast<int32_t>(value);
}

void ReadHost(SettingsKey& key, std::string& field) {
  uint32_t size = 0;
  if (!key.ValueSize(kHostValue, size)) return;
  uint8_t bytes[kHostFieldSize] = {};
  uint32_t read = 0;
  if (!key.ReadValue(kHostValue, bytes, sizeof bytes, read)) {
    field = kDefaultHost;
    return;
  }
  read = std::min<uint32_t>(read, sizeof bytes);
  const uint8_t* end = std::find(bytes, bytes + read, 0);
  // A text that fills the whole field with no zero would not leave room for one.
  if (end - bytes >= static_cast<std::ptrdiff_t>(kHostFieldSize)) {
    field = kDefaultHost;
    return;
  }
  field.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(end - bytes));
}

}  // namespace

void readClientSettings(SettingsStore& store, ClientSettings& settings) {
  std::unique_ptr<SettingsKey> key = store.OpenForReading();
  if (!key) return;
  ReadHost(*key, settings.host);
  ReadNumber(*key, kPortNumberValue, settings.portNumber, kDefaultPortNumber);
  ReadNumber(*key, kMouseWheelModeValue, settings.mouseWheelMode, kDefaultMouseWheelMode);
  ReadNumber(*key, kVertPositionValue, settings.vertPosition, kDefaultPosition);
  ReadNumber(*key, kHorizPositionValue, settings.horizPosition, kDefaultPosition);
}

std::string MakePortText(int32_t portNumber) { return std::to_string(portNumber); }

void storeConnectionSettings(SettingsStore& store, const ClientSettings& settings) {
  std::unique_ptr<SettingsKey> key = store.OpenForWriting();
  if (!key) return;
  key->WriteNumber(kPortNumberValue, settings.portNumber);
  key->WriteText(kHostValue, settings.host);
  key->WriteNumber(kMouseWheelModeValue, settings.mouseWheelMode);
}

void storeWindowPosition(SettingsStore& store, int32_t top, int32_t left) {
  std::unique_ptr<SettingsKey> key = store.OpenForWriting();
  if (!key) return;
  key->WriteNumber(kVertPositionValue, top);
  key->WriteNumber(kHorizPositionValue, left);
}

}  // namespace farpad
