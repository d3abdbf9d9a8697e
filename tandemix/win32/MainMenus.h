// The main window's menus: the menu bar, the client list's popup and the tray icon's popup.
#pragma once

#include <windows.h>

#include "common/win32/Handles.h"

struct MainMenus {
  // The menu bar, owned here until the window takes it.
  win32::Menu bar;
  // The two popups' menus; TrackPopupMenu shows their one submenu each.
  win32::Menu popupMenu1, trayIconPopup;
  // Submenus, owned by their menus above.
  HMENU mhNetwork = nullptr, mhServer = nullptr, mhOptions = nullptr, mhHelp = nullptr;
  HMENU popupMenu1Items = nullptr, trayItems = nullptr;
};

// Every menu with its items, in their order, with their captions, ids and first checks.
MainMenus CreateMainMenus();
