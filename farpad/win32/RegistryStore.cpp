// Registry access for farpad's settings: RegQueryValueExA twice per value, RegSetValueExA.
#include "farpad/win32/RegistryStore.h"

#include <windows.h>

#include "common/win32/Handles.h"

namespace farpad {

namespace {

// One open registry key behind the SettingsKey calls; key_ holds the HKEY for as long as this
// object lives.
class RegistryKey final : public SettingsKey {
 public:
  explicit RegistryKey(HKEY key) : key_(key) {}

  bool ValueSize(const char* name, uint32_t& size) override {
    DWORD bytes = 0;
    // A null data pointer asks only for the value's size in bytes; a missing value fails here and
    // leaves size untouched.
    if (RegQueryValueExA(key_.get(), name, nullptr, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
      return false;
    }
    size = bytes;
    return true;
  }

  bool ReadValue(const char* name, uint8_t* buffer, uint32_t capacity, uint32_t& size) override {
    // A value longer than the buffer answers ERROR_MORE_DATA and leaves it unread.
    DWORD bytes = capacity;
    if (RegQueryValueExA(key_.get(), name, nullptr, nullptr, buffer, &bytes) != ERROR_SUCCESS) {
      return false;
    }
    size = bytes;
    return true;
  }

  void WriteNumber(const char* name, int32_t value) override {
    // The signed number is stored as its 32-bit pattern, so -1 becomes 0xFFFFFFFF.
    DWORD number = static_cast<DWORD>(value);
    RegSetValueExA(key_.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof number);
  }

  void WriteText(const char* name, const std::string& text) override {
    // The size counts the terminating zero, so "abc" is stored as 4 bytes.
    RegSetValueExA(key_.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
  }

 private:
  win32::RegKey key_;
};

}  // namespace

std::unique_ptr<SettingsKey> RegistryStore::OpenForReading() {
  HKEY key = nullptr;
  // Nothing is created here: a subkey that does not exist yet gives null.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsSubkey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return nullptr;
  }
  return std::make_unique<RegistryKey>(key);
}

std::unique_ptr<SettingsKey> RegistryStore::OpenForWriting() {
  HKEY key = nullptr;
  // Opens the subkey, or creates it when absent; non-volatile keeps it across restarts.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsSubkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return std::make_unique<RegistryKey>(key);
}

}  // namespace farpad
