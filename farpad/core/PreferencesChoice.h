// What the preferences sheet hands over, and whether taking it over needs a restart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace farpad {

inline constexpr int32_t kPortMinimum = 0;
inline constexpr int32_t kPortMaximum = 65535;

struct PreferencesChoice {
  std::string host;             // the Network page's host, unchecked
  int32_t portNumber = 0;       // the Network page's port, 0 to 65535 once validated
  int32_t mouseWheelMode = -1;  // the Mouse page's checked button, -1 for none
};

// The binding is made once at start: a new host (compared exactly, letter case included) or
// port only takes effect after a restart, which the user is told about.
bool restartNeeded(std::string_view currentHost, int32_t currentPort,
                   const PreferencesChoice& choice);

}  // namespace farpad
