// A settings file in memory for the core's tests.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "boomvis/core/Settings.h"

namespace vis {

// Reads as the platform's profile reader does: the default for a missing key, else the
// leading decimal integer of the text.
class FakeStore : public SettingsStore {
 public:
  int32_t readInt(const std::string& section, const std::string& key,
                  int32_t defaultValue) const override {
    const auto found = values.find({section, key});
    if (found == values.end()) return defaultValue;
    return static_cast<int32_t>(std::strtol(found->second.c_str(), nullptr, 10));
  }
  void writeInt(const std::string& section, const std::string& key, int32_t value) override {
    values[{section, key}] = std::to_string(value);
    written.push_back(section + "/" + key + "=" + std::to_string(value));
  }
  void Set(const std::string& section, const std::string& key, const std::string& text) {
    values[{section, key}] = text;
  }

  std::map<std::pair<std::string, std::string>, std::string> values;
  std::vector<std::string> written;
};

}  // namespace vis
