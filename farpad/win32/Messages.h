// farpad's private window messages.
#pragma once

#include <windows.h>

// Sent by the preferences' Network page to the mini-player: take the pages' values over.
constexpr UINT WM_APPLY_PREFERENCES = WM_USER + 5;
// Posted by the worker to the mini-player: results of remote calls are waiting to be taken.
constexpr UINT WM_REMOTE_RESULTS = WM_USER + 6;
// Posted by the mini-player to itself: place a window that was shown minimised.
constexpr UINT WM_RESTORE_MINIMIZED = WM_USER + 7;
