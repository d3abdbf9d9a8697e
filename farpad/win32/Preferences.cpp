// The preferences sheet and its pages: data exchange, Apply enabling and the apply step.
#include "farpad/win32/Preferences.h"

#include "farpad/core/ClientSettings.h"
#include "farpad/win32/resource.h"
#include "farpad/win32/Messages.h"

namespace farpad {

// Read-only direction: the members move into the controls.
bool CPreferencesPage::OnInit() {
  DataExchange exchange(Handle(), false);
  DoDataExchange(exchange);
  return true;
}

// The controls move back into the members; any field failing its check, such as a port outside
// kPortMinimum to kPortMaximum, makes this return false.
bool CPreferencesPage::OnKillActive() {
  DataExchange exchange(Handle(), true);
  DoDataExchange(exchange);
  return !exchange.Failed();
}

// Only commands that come from a control enable Apply; a null control means a menu or accelerator.
bool CPreferencesPage::OnCommand(int id, int code, HWND control) {
  if (control) SetModified();
  return PropertyPage::OnCommand(id, code, control);
}

// Notifications from the sheet itself, or from windows that are not children of this page, leave
// Apply as it is.
bool CPreferencesPage::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.hwndFrom != Sheet() && IsChild(Handle(), header.hwndFrom)) SetModified();
  return PropertyPage::OnNotify(header, result);
}

CPage1::CPage1(HINSTANCE instance) : CPreferencesPage(instance, IDD_PAGE_NETWORK) {}

void CPage1::DoDataExchange(DataExchange& exchange) {
  exchange.Text(IDC_HOST, host, kHostFieldSize - 1);
  exchange.Integer(IDC_PORT, port, kPortMinimum, kPortMaximum);
}

// Without a target, Apply still succeeds but the values stay on the pages.
bool CPage1::OnApply() {
  // Sent, not posted: the settings are taken over and stored before the sheet goes on.
  if (applyTarget_) SendMessageA(applyTarget_, WM_APPLY_PREFERENCES, 0, 0);
  return true;
}

CPage2::CPage2(HINSTANCE instance) : CPreferencesPage(instance, IDD_PAGE_MOUSE) {}

void CPage2::DoDataExchange(DataExchange& exchange) {
  exchange.Radio(IDC_WHEEL_DISABLED, wheelMode);
}

CProperty::CProperty(HINSTANCE instance)
    : PropertySheetDialog(instance, ""), page1(instance), page2(instance) {
  AddPage(page1);
  AddPage(page2);
}

// Set on every run, so Apply reports to whichever window opened the sheet this time.
INT_PTR CProperty::DoModal(HWND miniPlayer) {
  page1.SetApplyTarget(miniPlayer);
  return PropertySheetDialog::DoModal(miniPlayer);
}

// The title is set here because the constructor passes an empty one.
void CProperty::OnInit() { SetWindowTextA(Handle(), "Preferences"); }

}  // namespace farpad
