// farplug's two saved settings: defaults, how registry values are read and written, the dialog's rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/core/SettingsKey.h"

namespace farplug {

inline constexpr char kSettingsKey[] = "Software\\Quorvik Software\\Farcontrol\\Server";
inline constexpr char kEnabledValue[] = "Enabled";
inline constexpr char kPortNumberValue[] = "Port Number";
inline constexpr char kSettingsKeyClass[] = "Application Data";

struct ServerSettings {
  uint32_t enabled = 1;  // serving starts only when this is exactly 1
  uint32_t portNumber = 8000;
};

// What a value is read with: a number's 4 bytes; a larger value gives its size alone.
inline constexpr uint32_t kValueCapacity = 4;

// Only a 4-byte REG_DWORD reads as a 32-bit number.
std::optional<uint32_t> NumberFromValue(const common::StoredValue& value);

// "Enabled", then "Port Number"; a key that cannot be opened, or a value that is missing or no
// number, keeps the setting as it was.
void ReadSettings(common::SettingsStore& store, ServerSettings& settings);
// "Enabled" is written only after "Port Number" was; failures are dropped.
void WriteSettings(common::SettingsStore& store, const ServerSettings& settings);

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
