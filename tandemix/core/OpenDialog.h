// An open-file dialog's settings, kept between showings as the window's dialogs keep them.
#pragma once

#include <string>

struct TOpenDialog {
  std::string Title;
  std::string InitialDir;
  std::string Filter;    // "Description|pattern|Description|pattern"
  std::string FileName;  // shown when the dialog opens; the chosen path after a choice
};

// "Locate WinAmp": finding the player program to start.
TOpenDialog MakeRunDialog();
// "Select Music": the music dialog of both roles.
TOpenDialog MakeSelectDlg();
