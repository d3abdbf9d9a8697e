// The settings key under HKEY_CURRENT_USER, read once at start and written once at shutdown.
#include "farplug/win32/RegistrySettings.h"

#include <windows.h>

#include "farplug/win32/PluginState.h"

namespace farplug {

namespace {

class RegistryKey : public SettingsKey {
 public:
  explicit RegistryKey(HKEY key) : key_(key) {}
  ~RegistryKey() override { RegCloseKey(key_); }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  std::optional<StoredValue> Read(const char* name) override {
    StoredValue value;
    DWORD type = 0;
    DWORD size = sizeof value.data;
    // A larger value answers ERROR_MORE_DATA with its real size, which then rules it out.
    LONG result = RegQueryValueExA(key_, name, nullptr, &type, value.data, &size);
    if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) return std::nullopt;
    value.type = type;
    value.size = size;
    return value;
  }

  bool WriteNumber(const char* name, uint32_t number) override {
    DWORD data = number;
    return RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
  }

 private:
  HKEY key_;
};

}  // namespace

void readSettings() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    ReadSettings(nullptr, serverSettings);
    return;
  }
  RegistryKey opened(key);
  ReadSettings(&opened, serverSettings);
}

void writeSettings() {
  HKEY key = nullptr;
  DWORD disposition = 0;
  // The class is only read by the call, whatever the header's pointer type says.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, const_cast<char*>(kSettingsKeyClass),
                      REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS) {
    return;
  }
  RegistryKey created(key);
  if (disposition == REG_CREATED_NEW_KEY || disposition == REG_OPENED_EXISTING_KEY) {
    WriteSettings(created, serverSettings);
  }
}

}  // namespace farplug
