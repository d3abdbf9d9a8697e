// The dialogs the mini-player opens: the file picker, the about box and the preferences.
// These bodies are seams that the dialogs' own code fills in; until then they open nothing.
#include "remote/client/win32/MiniPlayerDlg.h"

namespace farpad {

// Button 1027: the file picker, modal; on OK, RemoteAddFile with the picked entry.
void CMiniPlayerDlg::OpenFilePicker() {}

// System-menu command 16: the about box, modal.
void CMiniPlayerDlg::OpenAboutBox() {}

// System-menu command 32: the host, port and wheel mode into the pages, then the sheet, modal.
void CMiniPlayerDlg::OpenPreferences() {}

// Message 1029 from the Network page's apply step; answers 0.
LRESULT CMiniPlayerDlg::applyPreferences() { return 0; }

}  // namespace farpad
