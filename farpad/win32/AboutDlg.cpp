// CAboutDlg: attaches the two links and hands their colour requests back to them.
#include "farpad/win32/AboutDlg.h"

#include "farpad/win32/resource.h"
#include "farpad/win32/MakerLinks.h"

namespace farpad {

CAboutDlg::CAboutDlg(HINSTANCE instance) : Dialog(instance, IDD_ABOUTBOX) {}

bool CAboutDlg::OnInit() {
  // Attach subclasses each static and reads its text as the link text. The URL is set only after
  // that.
  homePage_.Attach(Item(IDC_HOMEPAGE_LINK), Instance());
  email_.Attach(Item(IDC_EMAIL_LINK), Instance());
  homePage_.SetUrl(FARPAD_MAKER_HOMEPAGE);
  email_.SetUrl("mailto:" FARPAD_MAKER_EMAIL);
  return true;
}

bool CAboutDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Only colour requests for the static controls are handled here; every other message gets the
  // dialog's default handling.
  if (message != WM_CTLCOLORSTATIC) return false;
  for (CHLink* link : {&homePage_, &email_}) {
    if (reinterpret_cast<HWND>(lParam) == link->Handle()) {
      HBRUSH brush = link->OnCtlColor(reinterpret_cast<HDC>(wParam));
      result = reinterpret_cast<LRESULT>(brush);
      // OnCtlColor gives null for a static that is not left, centred or right text, or when the
      // font cannot be read. Returning false then leaves the default colours.
      return brush != nullptr;
    }
  }
  return false;
}

}  // namespace farpad
