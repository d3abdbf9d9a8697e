// CFilePickerDlg: lists the player's folder through farplug, changes it, empties the playlist,
// and hands the chosen entry back in pickedFile.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "farpad/core/RemoteWorker.h"
#include "farpad/win32/ClientApp.h"
#include "common/win32/Dialog.h"
#include "common/win32/Handles.h"

namespace farpad {

class CFilePickerDlg : public win32::Dialog {
 public:
  explicit CFilePickerDlg(CClientApp& app);
  // A result the worker reported while the picker is open: true when it answers one of this
  // picker's requests.
  bool OnRemoteResult(const RemoteResult& result);

 protected:
  bool OnInit() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
  void OnOK() override;

 private:
  // Asks for the list; the rows follow when it comes (ShowList).
  void fillFileList();
  void ShowList(const RemoteResult& result);
  void ChangeDirectory();
  void ClearPlaylist();
  void ShowRowText(int row);
  void Report(const char* text) const;

  CClientApp& app_;
  HWND list_ = nullptr;
  std::string entryText_;
  win32::ImageList images_;
  // The listing (or Change Dir) whose list the rows wait for, and Clear Paylist requests out.
  unsigned listSerial_ = 0;
  std::vector<unsigned> clearSerials_;
};

}  // namespace farpad
