// CMiniPlayerDlg: farpad's main window, the mini-player of dialog template 102.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "farpad/core/RemoteWorker.h"
#include "farpad/win32/ClientApp.h"
#include "farpad/win32/ImageButton.h"
#include "farpad/win32/Preferences.h"
#include "common/win32/Dialog.h"
#include "common/win32/Handles.h"

namespace farpad {

class CFilePickerDlg;

class CMiniPlayerDlg final : public win32::Dialog {
 public:
  explicit CMiniPlayerDlg(CClientApp& app);

 protected:
  bool OnInit() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnOK() override;
  void OnCancel() override;
  void OnTimer(UINT_PTR id) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void OnDestroy() override;

 private:
  void AppendSystemMenu();
  void PlaceControls();
  void AttachImageButtons();
  void CreateFonts();
  void pollPlayer();
  void sendPlayerCommand(uint32_t command);
  void ShowText(int controlId, const std::string& text);
  // Takes every result the worker has, oldest first, on the window's thread.
  void OnRemoteResults();
  void OnRemoteResult(const RemoteResult& result);
  void ShowPoll(const PollDisplay& display);

  void OnSysCommand(UINT command, bool& handled);
  void OnMouseWheel(int delta);
  void OnKeyDown(UINT key);
  void OnClose();
  void OnShowWindow(bool shown);
  HBRUSH OnCtlColor(HDC dc);
  bool OnContextMenu(LPARAM point);
  bool OnPaint();
  void OnDrawItem(const DRAWITEMSTRUCT& item);

  // Filled in by the dialogs the mini-player opens (file picker, about box, preferences).
  void OpenFilePicker();
  void OpenAboutBox();
  void OpenPreferences();
  LRESULT applyPreferences();

  CClientApp& app_;
  // The preferences sheet lives as long as the window; its pages keep their members.
  CProperty preferences_;
  // The picker while it is open: the results of its requests go to it.
  CFilePickerDlg* picker_ = nullptr;
  std::array<ImageButton, 10> imageButtons_;
  HICON icon_ = nullptr;  // a resource icon: shared, never destroyed
  win32::Brush backgroundBrush_;
  win32::Font timeFont_;
  win32::Font statusFont_;
  std::string statusText_;
  std::string timeText_;
};

}  // namespace farpad
