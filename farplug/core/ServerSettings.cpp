// farplug's settings rules, kept free of the registry so that they can be checked natively.
#include "farplug/core/ServerSettings.h"

namespace farplug {

std::optional<uint32_t> NumberFromValue(const StoredValue& value) {
  if (value.type != kValueTypeDword || value.size != 4) return std::nullopt;
  return static_cast<uint32_t>(value.data[0]) | static_cast<uint32_t>(value.data[1]) << 8 |
         static_cast<uint32_t>(value.data[2]) << 16 | static_cast<uint32_t>(value.data[3]) << 24;
}

void ReadSettings(SettingsKey* key, ServerSettings& settings) {
  if (key == nullptr) return;
  for (auto [name, field] : {std::pair{kEnabledValue, &settings.enabled},
                             std::pair{kPortNumberValue, &settings.portNumber}}) {
    if (std::optional<StoredValue> stored = key->Read(name)) {
      if (std::optional<uint32_t> number = NumberFromValue(*stored)) *field = *number;
    }
  }
}

void WriteSettings(SettingsKey& key, const ServerSettings& settings) {
  if (key.WriteNumber(kPortNumberValue, settings.portNumber)) {
    key.WriteNumber(kEnabledValue, settings.enabled);
  }
}

std::string EndpointText(uint32_t portNumber) {
  return std::to_string(static_cast<int32_t>(portNumber));
}

ConfigDialogView ViewOfSettings(const ServerSettings& settings) {
  return {settings.enabled != 0, std::to_string(settings.portNumber)};
}

std::optional<uint32_t> ParsePortText(std::string_view text) {
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return std::nullopt;
  size_t end = text.find_last_not_of(' ') + 1;
  uint64_t value = 0;
  for (char c : text.substr(begin, end - begin)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

void ApplyDialogChoice(const ConfigDialogView& shown, ServerSettings& settings) {
  settings.enabled = shown.enabledChecked ? 1 : 0;
  if (std::optional<uint32_t> port = ParsePortText(shown.portText)) settings.portNumber = *port;
}

}  // namespace farplug
