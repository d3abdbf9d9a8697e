// The main window's menus as tables of items.
#include "tandemix/win32/MainMenus.h"

#include "tandemix/win32/resource.h"

namespace {

// One menu row. For a separator, the caption and flags are not read.
struct Item {
  UINT id;              // 0: a separator
  const char* caption;
  UINT flags;           // beyond MF_STRING
};

// Each table lists the items in the order they appear in their menu.
constexpr Item kNetwork[] = {
    {IDM_SERVER, "&Server", 0},          {0, nullptr, 0},
    {IDM_FINDSERVERS, "&Find Servers...", 0},
    {IDM_CONNECT, "C&onnect", 0},        {IDM_DISCONNECT, "&Disconnect", 0},
    {0, nullptr, 0},                     {IDM_CLOSE, "&Close", 0},
};
constexpr Item kServer[] = {
    {IDM_SELECTMUSIC, "S&elect Music...", 0}, {IDM_SYNC, "S&ynchronize", 0},
    {0, nullptr, 0},                          {IDM_PLAYPAUSE, "&Pause", 0},
    {IDM_STOP, "&Stop", 0},
};
// The two items marked MF_CHECKED start out checked.
constexpr Item kOptions[] = {
    {IDM_SYNCPROMPT, "Sync &Prompt", MF_CHECKED},
    {IDM_SUGGESTMUSIC, "&Suggest Music", 0},
    {0, nullptr, 0},
    {IDM_GRADIANTTITLE, "&Gradiant Title", MF_CHECKED},
};
constexpr Item kHelp[] = {
    {IDM_HELPONLINE, "Online &Help", 0}, {IDM_SUBSCRIBE, "&Subscribe to Mailing List", 0},
    {0, nullptr, 0},                     {IDM_ABOUT, "&About...", 0},
};
constexpr Item kKick[] = {{IDM_KICK, "&Kick", 0}};
constexpr Item kTray[] = {
    {IDM_SHOWHIDE, "&Hide", 0}, {0, nullptr, 0}, {IDM_TRAYCLOSE, "&Close", 0}};

// Builds an unowned popup menu from a table. It is freed together with whatever menu it is
// appended to.
template <size_t N>
HMENU Popup(const Item (&items)[N]) {
  const HMENU menu = CreatePopupMenu();
  for (const Item& item : items) {
    if (item.id == 0) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(menu, MF_STRING | item.flags, item.id, item.caption);
    }
  }
  return menu;
}

void AppendPopup(HMENU menu, HMENU popup, const char* caption) {
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), caption);
}

}  // namespace

// The four popups are appended to the bar in the order Network, Server, Options, Help. Their
// handles are also kept in the result, but the bar owns them, so destroying the bar frees them as
// well.
MainMenus CreateMainMenus() {
  MainMenus m;
  m.mhNetwork = Popup(kNetwork);
  m.mhServer = Popup(kServer);
  m.mhOptions = Popup(kOptions);
  m.mhHelp = Popup(kHelp);
  m.bar.reset(CreateMenu());
  AppendPopup(m.bar.get(), m.mhNetwork, "&Network");
  AppendPopup(m.bar.get(), m.mhServer, "&Server");
  AppendPopup(m.bar.get(), m.mhOptions, "&Options");
  AppendPopup(m.bar.get(), m.mhHelp, "&Help");

  // Context menus are a menu holding one untitled popup; the popup carries the items and the outer
  // menu owns it.
  m.popupMenu1.reset(CreateMenu());
  m.popupMenu1Items = Popup(kKick);
  AppendPopup(m.popupMenu1.get(), m.popupMenu1Items, "");

  m.trayIconPopup.reset(CreateMenu());
  m.trayItems = Popup(kTray);
  // FALSE means the id is a command id; Hide becomes the default item, which Windows shows in
  // bold.
  SetMenuDefaultItem(m.trayItems, IDM_SHOWHIDE, FALSE);
  AppendPopup(m.trayIconPopup.get(), m.trayItems, "");
  return m;
}
