// ServerSettings in the current user's registry.
#pragma once

namespace farplug {

// Registry to serverSettings; values that cannot be read keep their defaults.
void readSettings();
// serverSettings to the registry; failures are dropped.
void writeSettings();

}  // namespace farplug
