// What the main window shows, derived from the state: UpdateControls and the menus' enabling.
#pragma once

#include <string>

struct TMainState {
  bool server = false;        // S: the server role is on
  int clientState = 0;        // C: 0 closed, 1 connected, 2 connecting, 3 closing
  int serverState = 0;        // the server socket's state
  bool synchronized = false;  // Sy: FSynchronized
  bool paused = false;        // P: FPaused
  bool rowSelected = false;   // a row of ClientList is selected
  bool gradient = true;       // the title bar's gradient mode is geSmart
  bool windowVisible = true;
  std::string localAddress;
  std::string serverPort;     // the server socket's port text
  std::string clientHost;     // the client socket's host text
  std::string clientPort;     // the client socket's port text
};

struct TMainControls {
  bool panel1Visible;
  bool serverAreaVisible;  // ControlsDivider, Controls, ClientControls
  std::string playPauseCaption, playPauseHint;
  bool playPauseEnabled;
  bool stopEnabled;
  bool chatEnabled;  // Chat, MessageText, MessageBtn
  bool hostPortEnabled;
  std::string connectCaption, connectHint;
  bool connectEnabled;
  bool connectDefault;
  bool messageDefault;
  bool trackersEnabled;
  std::string status0;
  bool status1Changes;  // otherwise status panel 1 keeps its text
  std::string status1;
};

TMainControls UpdateControlsState(const TMainState& s);

struct TMenuItemState {
  bool enabled;
  bool checked;
  std::string caption;  // empty: the item keeps its caption
};

struct TMainMenus {
  TMenuItemState miServer, miConnect, miDisconnect;
  TMenuItemState miFindServers;  // discovery: enabled whenever Connect is
  TMenuItemState miSelectMusic, miSync, miPlayPause, miStop;
  TMenuItemState miSyncPrompt, miSuggestMusic, miGradiantTitle;
  TMenuItemState mipShowHide;
};

// The check marks of Sync Prompt, Suggest Music and Server come from the options, not here.
TMainMenus MenuState(const TMainState& s);
