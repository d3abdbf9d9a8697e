// The dialogs the mini-player opens: the file picker, the about box and the preferences.
#include "farpad/win32/MiniPlayerDlg.h"

#include "farpad/core/PreferencesChoice.h"
#include "farpad/win32/AboutDlg.h"
#include "farpad/win32/FilePickerDlg.h"
#include "farpad/win32/ProgramTitle.h"

namespace farpad {

// Button 1027: the file picker, modal; on OK, RemoteAddFile with the picked entry.
void CMiniPlayerDlg::OpenFilePicker() {
  CFilePickerDlg picker(app_);
  if (picker.DoModal(Handle()) != IDOK) return;
  try {
    app_.Remote().RemoteAddFile(app_.Settings().pickedFile.c_str());
  } catch (const rpc::RpcException&) {
    // The server went away since the picker listed its folder.
    MessageBoxA(Handle(), "Exception error adding the file to the playlist.", kProgramTitle,
                MB_OK | MB_ICONEXCLAMATION);
  }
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
    MessageBoxA(Handle(), "Please restart the Remote Control Client to use the new settings",
                "Info", MB_OK | MB_ICONINFORMATION);
  }
  settings.host = choice.host;
  settings.portNumber = choice.portNumber;
  settings.mouseWheelMode = choice.mouseWheelMode;
  app_.storeConnectionSettings();
  return 0;
}

}  // namespace farpad
