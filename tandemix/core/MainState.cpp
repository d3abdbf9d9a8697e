// What the main window shows, derived from the state.
#include "tandemix/core/MainState.h"

TMainControls UpdateControlsState(const TMainState& s) {
  // The short names match those in the header's field comments.
  const bool S = s.server, Sy = s.synchronized, P = s.paused;
  const int C = s.clientState;
  TMainControls c;
  c.panel1Visible = !S;
  c.serverAreaVisible = S;
  // Play shows when unsynchronized or paused, but the button is enabled only while synchronized.
  const bool showPlay = !Sy || P;
  c.playPauseCaption = showPlay ? "&Play" : "&Pause";
  c.playPauseHint = showPlay ? "Play" : "Pause";
  c.playPauseEnabled = Sy;
  c.stopEnabled = Sy && !P;
  // Only a connected client (1) enables chat; connecting (2) and closing (3) leave it off.
  c.chatEnabled = C == 1;
  c.hostPortEnabled = !S && C == 0;
  // Every state but closed, connecting and closing included, offers Disconnect.
  c.connectCaption = C != 0 ? "&Disconnect" : "C&onnect";
  c.connectHint = C != 0 ? "Disconnect" : "Connect";
  c.connectEnabled = !S;
  // In the server role the message button is the default; as a client, Connect while closed,
  // Message while connected, and neither while connecting or closing.
  c.connectDefault = C == 0 && !S;
  c.messageDefault = C == 1 || S;
  c.trackersEnabled = s.rowSelected;
  c.status0 = Sy ? "Synchronized" : "Not Synchronized";
  c.status1Changes = true;
  if (S) {
    c.status1 = "Server at " + s.localAddress + " on port " + s.serverPort;
  } else if (C == 0) {
    c.status1 = "Not Connected";
  } else if (C == 1) {
    c.status1 = "Connected to " + s.clientHost + " on port " + s.clientPort;
  } else {
    // Connecting and closing leave status panel 1 with its earlier text.
    c.status1Changes = false;
  }
  return c;
}

TMainMenus MenuState(const TMainState& s) {
  const bool S = s.server, Sy = s.synchronized, P = s.paused;
  const int C = s.clientState;
  // Value-initialised, so every item's checked flag not set below is false.
  TMainMenus m{};
  // Server can be toggled while no client connection is open, or while the server socket's state
  // is 1.
  m.miServer.enabled = C == 0 || s.serverState == 1;
  m.miConnect.enabled = !S && C == 0;
  m.miDisconnect.enabled = !S && C == 1;
  m.miFindServers.enabled = m.miConnect.enabled;
  m.miSelectMusic.enabled = S;
  m.miSync.enabled = S;
  // Unlike the button, the menu item stays enabled while paused even when not synchronized; its
  // caption follows P alone.
  m.miPlayPause.enabled = S && (Sy || P);
  m.miPlayPause.caption = P ? "&Play" : "&Pause";
  m.miStop.enabled = S && Sy && !P;
  m.miSyncPrompt.enabled = !S;
  m.miSuggestMusic.enabled = !S;
  m.miGradiantTitle.enabled = true;
  m.miGradiantTitle.checked = s.gradient;
  m.mipShowHide.enabled = true;
  m.mipShowHide.caption = s.windowVisible ? "&Hide" : "&Show";
  return m;
}
