// Tandemix's private window messages, all in one place: the numbers of each window must differ.
#pragma once

#include <windows.h>

// To the main window, from the notification-area icon: lParam is the mouse message.
inline constexpr UINT kTrayMessage = WM_APP + 1;

// To a socket component's hidden window (SocketWindow), posted by the component to itself so
// that a write never calls back into its caller:
// a write failed (wParam: error number);
inline constexpr UINT kDeferredErrorMessage = WM_APP;
// a write found the connection's queue full (wParam: the socket, lParam: its notification
// number), and the connection is to be dropped as if the far end had closed it.
inline constexpr UINT kDeferredCloseMessage = WM_APP + 1;
// Posted by the client's name lookup: an answer is ready (wParam: the request's number).
inline constexpr UINT kLookupMessage = WM_APP + 2;
// The sockets' own notifications, one number per socket from a rotating range that stays below
// 0xC000, where the registered messages begin.
inline constexpr UINT kFirstSocketMessage = WM_APP + 3;
inline constexpr UINT kSocketMessageCount = 0x3000;
