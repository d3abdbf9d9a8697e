// The restart rule of the preferences.
#include "farpad/core/PreferencesChoice.h"

namespace farpad {

bool restartNeeded(std::string_view currentHost, int32_t currentPort,
                   const PreferencesChoice& choice) {
  return choice.portNumber != currentPort || choice.host != currentHost;
}

}  // namespace farpad
