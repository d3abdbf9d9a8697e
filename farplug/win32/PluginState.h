// farplug's process-wide state: the plug-in record, the settings and the pattern buffer.
#pragma once

#include <windows.h>

#include "host/PluginRecords.h"
#include "farplug/core/ServerSettings.h"

namespace farplug {

inline constexpr size_t kPatternBufferSize = 128;

// The one record the player gets; hostWindow and moduleHandle are the player's to fill.
extern host::GeneralPurposePluginRecord plugin;
// Read in initialize, changed by dialog 101, written in shutdown; the player's thread only.
extern ServerSettings serverSettings;
// Set before the listener starts and kept until unload; null when it could not be had.
extern char* patternBuffer;

int __cdecl initialize();
void __cdecl configure();
void __cdecl shutdown();

}  // namespace farplug
