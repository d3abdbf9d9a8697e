// The settings of the window's two open dialogs.
#include "tandemix/core/OpenDialog.h"

TOpenDialog MakeRunDialog() {
  return TOpenDialog{"Locate WinAmp", "c:\\program files\\winamp",
                     "Executable file (*.exe)|*.exe|Any file (*.*)|*.*", ""};
}

TOpenDialog MakeSelectDlg() {
  return TOpenDialog{"Select Music", "", "MP3 file (*.mp3)|*.mp3|Any file (*.*)|*.*", ""};
}
