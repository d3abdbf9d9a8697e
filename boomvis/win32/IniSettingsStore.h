// The settings file through the platform's private-profile functions.
#pragma once

#include <windows.h>

#include <string>

#include "boomvis/core/Settings.h"

namespace vis {

class IniSettingsStore : public SettingsStore {
 public:
  explicit IniSettingsStore(std::string path) : path_(std::move(path)) {}
  // The file beside the plug-in module.
  static IniSettingsStore Beside(HINSTANCE module);

  int32_t readInt(const std::string& section, const std::string& key,
                  int32_t defaultValue) const override;
  void writeInt(const std::string& section, const std::string& key, int32_t value) override;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vis
