// farplug's settings rules, kept free of the registry so that they can be checked natively.
#include "farplug/core/ServerSettings.h"

namespace farplug {

std::optional<uint32_t> NumberFromValue(const common::StoredValue& value) {
  // A value of another type or another size than 4, or one that fails Complete(), gives no number.
  if (value.type != common::kValueNumber || value.size != 4 || !value.Complete()) {
    return std::nullopt;
  }
  // Little-endian bytes 40 1F 00 00 give 8000.
  return common::LittleEndian32(value.bytes.data());
}

void ReadSettings(common::SettingsStore& store, ServerSettings& settings) {
  const std::unique_ptr<common::SettingsKey> key = store.OpenForReading();
  if (!key) return;
  // Each name is read on its own: a failure in one leaves that field and still reads the other.
  for (auto [name, field] : {std::pair{kEnabledValue, &settings.enabled},
                             std::pair{kPortNumberValue, &settings.portNumber}}) {
    if (std::optional<common::StoredValue> stored = key->Read(name, kValueCapacity)) {
      if (std::optional<uint32_t> number = NumberFromValue(*stored)) *field = *number;
    }
  }
}

void WriteSettings(common::SettingsStore& store, const ServerSettings& settings) {
  const std::unique_ptr<common::SettingsKey> key = store.OpenForWriting();
  if (!key) return;
  // Enabled is written only when the port write reports success.
  if (key->WriteNumber(kPortNumberValue, settings.portNumber)) {
    key->WriteNumber(kEnabledValue, settings.enabled);
  }
}

std::string EndpointText(uint32_t portNumber) {
  // Read as signed, 4294967295 becomes "-1".
  return std::to_string(static_cast<int32_t>(portNumber));
}

ConfigDialogView ViewOfSettings(const ServerSettings& settings) {
  return {settings.enabled != 0, std::to_string(settings.portNumber)};
}

std::optional<uint32_t> ParsePortText(std::string_view text) {
  // Only spaces are trimmed, not tabs; an empty or all-space text gives nothing.
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return std::nullopt;
  size_t end = text.find_last_not_of(' ') + 1;
  uint64_t value = 0;
  for (char c : text.substr(begin, end - begin)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // The check after each digit keeps the 64-bit value from overflowing: "4294967296" fails on
    // its last digit.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

void ApplyDialogChoice(const ConfigDialogView& shown, ServerSettings& settings) {
  settings.enabled = shown.enabledChecked ? 1 : 0;
  // A text without a number leaves the old port, while enabled always follows the box.
  if (std::optional<uint32_t> port = ParsePortText(shown.portText)) settings.portNumber = *port;
}

}  // namespace farplug
