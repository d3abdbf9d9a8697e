// farpad's private window messages.
#pragma once

#include <windows.h>

// Sent by the preferences' Network page to the mini-player: take the pages' values over.
constexpr UINT WM_APPLY_PREFERENCES = WM_USER + 5;
