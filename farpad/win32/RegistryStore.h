// The settings store as the current user's registry key.
#pragma once

#include "farpad/core/ClientSettings.h"

namespace farpad {

class RegistryStore final : public SettingsStore {
 public:
  std::unique_ptr<SettingsKey> OpenForReading() override;
  std::unique_ptr<SettingsKey> OpenForWriting() override;
};

}  // namespace farpad
