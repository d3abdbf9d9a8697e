// The leaker's window class and the messages a test sends it.
#pragma once

#include <windows.h>

inline constexpr char kLeakerClass[] = "ResourceProbeLeaker";
// wParam: how many to take; lParam: of which kind.
inline constexpr UINT kLeak = WM_APP + 1;
// Gives everything back.
inline constexpr UINT kRelease = WM_APP + 2;

enum LeakKind : LPARAM { kBrushes, kMenus, kWindows, kIcons, kEvents, kMemory, kLeakKinds };
inline constexpr SIZE_T kLeakBlockBytes = 64 * 1024;
