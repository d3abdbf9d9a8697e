// An open registry key behind the settings-key interface: RegQueryValueExA and RegSetValueExA.
#include "common/win32/RegistryKey.h"

#include "common/win32/Handles.h"

namespace win32 {

namespace {

class RegistryKey final : public common::SettingsKey {
 public:
  explicit RegistryKey(HKEY key) : key_(key) {}

  std::optional<common::StoredValue> Read(const char* name, uint32_t capacity) override {
    common::StoredValue value;
    value.bytes.resize(capacity);
    DWORD type = 0;
    DWORD size = capacity;
    // Without a buffer the call answers the type and size. A value larger than the buffer
    // answers ERROR_MORE_DATA with its type and real size, and leaves the buffer unusable.
    const LONG result = RegQueryValueExA(key_.get(), name, nullptr, &type,
                                         capacity ? value.bytes.data() : nullptr, &size);
    if (result == ERROR_MORE_DATA) {
      value.bytes.clear();
    } else if (result != ERROR_SUCCESS) {
      return std::nullopt;
    } else {
      value.bytes.resize(capacity ? size : 0);
    }
    value.type = type;
    value.size = size;
    return value;
  }

  bool WriteNumber(const char* name, uint32_t number) override {
    const DWORD data = number;
    return RegSetValueExA(key_.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
  }

  bool WriteText(const char* name, const std::string& text) override {
    return RegSetValueExA(key_.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
  }

 private:
  RegKey key_;
};

}  // namespace

std::unique_ptr<common::SettingsKey> RegistryStore::OpenForReading() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root_, path_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
  return std::make_unique<RegistryKey>(key);
}

std::unique_ptr<common::SettingsKey> RegistryStore::OpenForWriting() {
  HKEY key = nullptr;
  DWORD disposition = 0;
  // The class is only read by the call, whatever the header's pointer type says.
  if (RegCreateKeyExA(root_, path_.c_str(), 0, const_cast<char*>(keyClass_),
                      REG_OPTION_NON_VOLATILE, writeAccess_, nullptr, &key,
                      &disposition) != ERROR_SUCCESS) {
    return nullptr;
  }
  auto opened = std::make_unique<RegistryKey>(key);
  if (disposition != REG_CREATED_NEW_KEY && disposition != REG_OPENED_EXISTING_KEY) return nullptr;
  return opened;
}

}  // namespace win32
