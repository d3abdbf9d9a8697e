// A settings file in memory for the core's tests.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "boomvis/core/Settings.h"

namespace vis {

// Reads as the real file does: the default for a missing key, else the text's number.
class FakeStore : public SettingsStore {
 public:
  int32_t readInt(const std::string& section, const std::string& key,
                  int32_t defaultValue) const override {
    const auto found = values.find({section, key});
    if (found == values.end()) return defaultValue;
    return parseProfileInteger(found->second, defaultValue);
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
