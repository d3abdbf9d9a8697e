// Dialog: one class per dialog box, built from a template; modal and modeless differ only in how they end.
#pragma once

#include <windows.h>
#include <prsht.h>

#include <string>

namespace win32 {

// The static procedures store `this` when the dialog opens and hand every message to typed
// handlers. Exceptions stop at the procedures (see Boundary.h): OnException is told, then the
// message counts as not handled, and a throwing OnInit ends a modal dialog with -1.
class Dialog {
 public:
  Dialog(HINSTANCE instance, int templateId) : instance_(instance), templateId_(templateId) {}
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Runs the dialog until End; its result, or -1 when the window could not be made.
  INT_PTR DoModal(HWND parent);
  // Opens the dialog without waiting; false when the window could not be made.
  bool Create(HWND parent);
  // EndDialog for a modal dialog, DestroyWindow for a modeless one.
  void End(INT_PTR result);

  HWND Handle() const { return window_; }
  HINSTANCE Instance() const { return instance_; }
  int TemplateId() const { return templateId_; }
  HWND Item(int id) const { return ::GetDlgItem(window_, id); }
  std::string ItemText(int id) const;
  void SetItemText(int id, const std::string& text) const;

  // The procedure of a property page whose record's lParam holds its object (see PageRecord).
  static INT_PTR CALLBACK PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // A page record for this object: template, instance and procedure filled in.
  PROPSHEETPAGEA PageRecord();

 protected:
  // After the controls exist; true lets the system give the focus to the first tab stop.
  virtual bool OnInit() { return true; }
  // IDOK and IDCANCEL (Enter, Escape, the close box) reach OnOK and OnCancel by default.
  virtual bool OnCommand(int id, int code, HWND control);
  virtual void OnOK() { End(IDOK); }
  virtual void OnCancel() { End(IDCANCEL); }
  virtual bool OnNotify(const NMHDR& header, LRESULT& result);
  virtual void OnTimer(UINT_PTR) {}
  virtual void OnDestroy() {}
  // Every other message: true when handled, with the message's result.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // A handler threw while handling `message`; `text` is its text, "" when it has none.
  virtual void OnException(UINT, const char*) {}
  // Destroys a modeless dialog's window now, while its messages still reach the object: for a
  // destructor whose members the dialog's controls still use.
  void DestroyNow();

 private:
  static INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam);
  static INT_PTR Route(Dialog* self, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE instance_;
  int templateId_;
  HWND window_ = nullptr;
  bool modal_ = false;
};

}  // namespace win32
