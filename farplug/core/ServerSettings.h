// farplug's two saved settings: defaults, how registry values are read and written, the dialog's rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace farplug {

inline constexpr char kSettingsKey[] = "Software\\Quorvik Software\\Farcontrol\\Server";
inline constexpr char kEnabledValue[] = "Enabled";
inline constexpr char kPortNumberValue[] = "Port Number";
inline constexpr char kSettingsKeyClass[] = "Application Data";

struct ServerSettings {
  uint32_t enabled = 1;  // serving starts only when this is exactly 1
  uint32_t portNumber = 8000;
};

// A stored value as the registry hands it over: its type, its full size and up to 4 bytes.
struct StoredValue {
  uint32_t type = 0;
  uint32_t size = 0;
  uint8_t data[4] = {};
};
inline constexpr uint32_t kValueTypeDword = 4;  // REG_DWORD, little-endian

// The settings key, opened for reading or created for writing by its owner.
class SettingsKey {
 public:
  virtual ~SettingsKey() = default;
  // Nothing when the value is absent or cannot be queried.
  virtual std::optional<StoredValue> Read(const char* name) = 0;
  // Stores a REG_DWORD; false when the registry refuses.
  virtual bool WriteNumber(const char* name, uint32_t value) = 0;
};

// Only a 4-byte REG_DWORD reads as a 32-bit number.
std::optional<uint32_t> NumberFromValue(const StoredValue& value);

// `key` is null when the key could not be opened: the settings then keep their values.
void ReadSettings(SettingsKey* key, ServerSettings& settings);
// "Enabled" is written only after "Port Number" was; failures are dropped.
void WriteSettings(SettingsKey& key, const ServerSettings& settings);

// The endpoint text of a port: its decimal digits, with a sign when read as signed.
std::string EndpointText(uint32_t portNumber);

// What dialog 101 shows for the settings, and what OK and Apply take from it.
struct ConfigDialogView {
  bool enabledChecked = false;
  std::string portText;
};
ConfigDialogView ViewOfSettings(const ServerSettings& settings);
// Spaces around the digits are allowed; an empty, non-decimal or over-large text has no number.
std::optional<uint32_t> ParsePortText(std::string_view text);
// `enabled` follows the box; the port only changes when the text reads as a number.
void ApplyDialogChoice(const ConfigDialogView& shown, ServerSettings& settings);

}  // namespace farplug
