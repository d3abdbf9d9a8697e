// The Volume and Balance column texts of the server's client list.
#pragma once

#include <string>

// 100 minus the volume position, then "%": 0 gives "100%", 30 gives "70%".
std::string VolumeText(int volumePosition);

// "Center" at 100; below it 100 - p then "% Left"; above it p - 100 then "% Right".
std::string BalanceText(int balancePosition);
