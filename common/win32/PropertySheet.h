// PropertySheetDialog and PropertyPage: a common-controls sheet, modal or modeless, whose pages
// are Dialogs.
#pragma once

#include <windows.h>
#include <prsht.h>

#include <string>
#include <vector>

#include "common/win32/Dialog.h"

namespace win32 {

// A page of a PropertySheetDialog. The sheet's notifications reach typed handlers; the page never
// ends itself (OK and Cancel belong to the sheet).
class PropertyPage : public Dialog {
 public:
  using Dialog::Dialog;

 protected:
  // The page is about to be left (tab change, OK, Apply): false keeps it.
  virtual bool OnKillActive() { return true; }
  // OK or Apply, after the current page agreed to be left: false keeps the sheet open.
  virtual bool OnApply() { return true; }
  virtual void OnReset() {}
  virtual void OnSetActive() {}

  // Enables the sheet's Apply button for this page.
  void SetModified() const;
  HWND Sheet() const { return ::GetParent(Handle()); }

  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(const NMHDR& header, LRESULT& result) override;
};

class PropertySheetDialog {
 public:
  // flags are added to the sheet's own (PSH_NOAPPLYNOW for a sheet without Apply, say).
  PropertySheetDialog(HINSTANCE instance, std::string caption, DWORD flags = 0)
      : instance_(instance), caption_(std::move(caption)), flags_(flags) {}
  virtual ~PropertySheetDialog() = default;
  PropertySheetDialog(const PropertySheetDialog&) = delete;
  PropertySheetDialog& operator=(const PropertySheetDialog&) = delete;

  // Pages in tab order; they must outlive every opening of the sheet.
  void AddPage(PropertyPage& page) { pages_.push_back(&page); }
  // Runs the sheet on the first page; the platform's result, or -1 when it could not open.
  INT_PTR DoModal(HWND parent);
  // Opens the sheet on the first page without waiting; its window, or nullptr. A modeless sheet
  // never destroys itself: after OK or Cancel (PropSheet_GetCurrentPageHwnd answers nullptr)
  // its owner destroys it, and its keys reach it only through PropSheet_IsDialogMessage in the
  // thread's message loop.
  HWND Create(HWND parent);
  // The sheet's window while it is open (a modeless one: until it is destroyed).
  HWND Handle() const { return window_; }

 protected:
  // After the platform has opened the sheet and its first page.
  virtual void OnInit() {}

 private:
  static int CALLBACK Callback(HWND window, UINT message, LPARAM lParam);
  // PropertySheetA on the pages, with the sheet's own flags and these.
  INT_PTR Open(HWND parent, DWORD flags);

  HINSTANCE instance_;
  std::string caption_;
  DWORD flags_;
  std::vector<PropertyPage*> pages_;
  HWND window_ = nullptr;
};

}  // namespace win32
