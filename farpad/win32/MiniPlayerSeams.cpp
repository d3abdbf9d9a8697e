// The dialogs the mini-player opens: the file picker, the about box and the preferences.
#include "farpad/win32/MiniPlayerDlg.h"

#include "farpad/core/PreferencesChoice.h"
#include "farpad/win32/AboutDlg.h"
#include "farpad/win32/FilePickerDlg.h"
#include "farpad/win32/ProgramTitle.h"

namespace farpad {

// Button 1027: the file picker, modal; on OK, RemoteAddFile with the picked entry. A failure
// (the server gone since the picker listed its folder) is told when the worker reports it.
void CMiniPlayerDlg::OpenFilePicker() {
  CFilePickerDlg picker(app_);
  picker_ = &picker;
  const INT_PTR ended = picker.DoModal(Handle());
  picker_ = nullptr;
  if (ended != IDOK) return;
  if (RemoteWorker* remote = app_.Remote()) remote->AddFile(app_.Settings().pickedFile);
}

// System-menu command 16: the about box, modal.
void CMiniPlayerDlg::OpenAboutBox() {
  CAboutDlg about(app_.Instance());
  about.DoModal(Handle());
}

// System-menu command 32: the host, port and wheel mode into the pages, then the sheet, modal.
void CMiniPlayerDlg::OpenPreferences() {
  const ClientSettings& settings = app_.Settings();
  preferences_.page1.host = settings.host;
  preferences_.page1.port = settings.portNumber;
  preferences_.page2.wheelMode = settings.mouseWheelMode;
  preferences_.DoModal(Handle());
}

// Message 1029 from the Network page's apply step; answers 0. The binding stays as it was
// made at start; the wheel reads its mode at every turn.
LRESULT CMiniPlayerDlg::applyPreferences() {
  ClientSettings& settings = app_.Settings();
  const PreferencesChoice choice = preferences_.Choice();
  if (restartNeeded(settings.host, settings.portNumber, choice)) {
    // Owned by the sheet, so that it holds the sheet (a second Apply behind it would open a
    // second box) and gives it back, not the mini-player, when it closes.
    HWND sheet = preferences_.Handle();
    MessageBoxA(sheet ? sheet : Handle(),
                "Please restart the Remote Control Client to use the new settings", "Info",
                MB_OK | MB_ICONINFORMATION);
  }
  settings.host = choice.host;
  settings.portNumber = choice.portNumber;
  settings.mouseWheelMode = choice.mouseWheelMode;
  app_.storeConnectionSettings();
  return 0;
}

}  // namespace farpad
