// CFilePickerDlg: lists the player's folder through farplug, changes it, empties the playlist,
// and hands the chosen entry back in pickedFile.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "farpad/win32/ClientApp.h"
#include "common/win32/Dialog.h"
#include "common/win32/Handles.h"

namespace farpad {

class CFilePickerDlg : public win32::Dialog {
 public:
  explicit CFilePickerDlg(CClientApp& app);

 protected:
  bool OnInit() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  void OnOK() override;

 private:
  void fillFileList();
  void ChangeDirectory();
  void ClearPlaylist();
  void ShowRowText(int row);
  void Report(const char* text) const;

  CClientApp& app_;
  HWND list_ = nullptr;
  std::string entryText_;
  win32::ImageList images_;
};

}  // namespace farpad
