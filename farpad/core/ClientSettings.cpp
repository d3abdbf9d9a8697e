// Reading farpad's settings in two steps per value, and storing them.
#include "farpad/core/ClientSettings.h"

#include <algorithm>

namespace farpad {

namespace {

// The first step: the value's size; nothing when the value is missing.
bool Exists(common::SettingsKey& key, const char* name) {
  return key.Read(name, 0).has_value();
}

// The second step reads at most the field's size, so a longer stored value fails to read
// instead of running past the field.
void ReadNumber(common::SettingsKey& key, const char* name, int32_t& field, int32_t fallback) {
  if (!Exists(key, name)) return;
  const std::optional<common::StoredValue> value = key.Read(name, 4);
  if (!value || !value->Complete() || value->size != 4) {
    field = fallback;
    return;
  }
  field = static_cast<int32_t>(common::LittleEndian32(value->bytes.data()));
}

void ReadHost(common::SettingsKey& key, std::string& field) {
  if (!Exists(key, kHostValue)) return;
  const std::optional<common::StoredValue> value = key.Read(kHostValue, kHostFieldSize);
  if (!value || !value->Complete()) {
    field = kDefaultHost;
    return;
  }
  const auto end = std::find(value->bytes.begin(), value->bytes.end(), 0);
  // A text that fills the whole field with no zero would not leave room for one.
  if (end - value->bytes.begin() >= static_cast<std::ptrdiff_t>(kHostFieldSize)) {
    field = kDefaultHost;
    return;
  }
  field.assign(value->bytes.begin(), end);
}

}  // namespace

void readClientSettings(common::SettingsStore& store, ClientSettings& settings) {
  const std::unique_ptr<common::SettingsKey> key = store.OpenForReading();
  if (!key) return;
  ReadHost(*key, settings.host);
  ReadNumber(*key, kPortNumberValue, settings.portNumber, kDefaultPortNumber);
  ReadNumber(*key, kMouseWheelModeValue, settings.mouseWheelMode, kDefaultMouseWheelMode);
  ReadNumber(*key, kVertPositionValue, settings.vertPosition, kDefaultPosition);
  ReadNumber(*key, kHorizPositionValue, settings.horizPosition, kDefaultPosition);
}

std::string MakePortText(int32_t portNumber) { return std::to_string(portNumber); }

void storeConnectionSettings(common::SettingsStore& store, const ClientSettings& settings) {
  const std::unique_ptr<common::SettingsKey> key = store.OpenForWriting();
  if (!key) return;
  key->WriteNumber(kPortNumberValue, static_cast<uint32_t>(settings.portNumber));
  key->WriteText(kHostValue, settings.host);
  key->WriteNumber(kMouseWheelModeValue, static_cast<uint32_t>(settings.mouseWheelMode));
}

void storeWindowPosition(common::SettingsStore& store, int32_t top, int32_t left) {
  const std::unique_ptr<common::SettingsKey> key = store.OpenForWriting();
  if (!key) return;
  key->WriteNumber(kVertPositionValue, static_cast<uint32_t>(top));
  key->WriteNumber(kHorizPositionValue, static_cast<uint32_t>(left));
}

}  // namespace farpad
