// The settings store of common/core/SettingsKey.h as a key of the registry.
#pragma once

#include <windows.h>

#include <string>

#include "common/core/SettingsKey.h"

namespace win32 {

class RegistryStore final : public common::SettingsStore {
 public:
  // The key `path` under `root`; created for writing as a non-volatile key with the class text
  // `keyClass` (none when null) and the access rights `writeAccess`.
  RegistryStore(HKEY root, std::string path, const char* keyClass = nullptr,
                REGSAM writeAccess = KEY_ALL_ACCESS)
      : root_(root), path_(std::move(path)), keyClass_(keyClass), writeAccess_(writeAccess) {}

  // RegOpenKeyExA with read access.
  std::unique_ptr<common::SettingsKey> OpenForReading() override;
  // RegCreateKeyExA; a key neither created nor opened (any other disposition) is not used.
  std::unique_ptr<common::SettingsKey> OpenForWriting() override;

 private:
  HKEY root_;
  std::string path_;
  const char* keyClass_;
  REGSAM writeAccess_;
};

}  // namespace win32
