// The leaker's window class and the messages a test sends it.
#pragma once

#include <windows.h>

inline constexpr char kLeakerClass[] = "ResourceProbeLeaker";
inline constexpr UINT kLeak = WM_APP + 1;     // wParam: how many of each to take
inline constexpr UINT kRelease = WM_APP + 2;  // give everything back
inline constexpr SIZE_T kLeakBlockBytes = 64 * 1024;
