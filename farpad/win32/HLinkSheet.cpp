// The link's properties sheet: one page showing the link's text and address.
#include "farpad/win32/HLinkSheet.h"

#include "farpad/win32/resource.h"
#include "farpad/win32/HLink.h"

namespace farpad {

namespace {

// LoadStringA writes into a zeroed 256-byte buffer, so a missing string gives an empty title and a
// longer one is cut short.
std::string StringResource(HINSTANCE instance, UINT id) {
  char text[256] = {};
  LoadStringA(instance, id, text, sizeof text);
  return text;
}

}  // namespace

CHLinkPage::CHLinkPage(HINSTANCE instance, const CHLink& link)
    : PropertyPage(instance, IDD_HLINK_PAGE), link_(link) {}

// Both fields are filled from the link as it is when the page opens; a link changed later is not
// reflected.
bool CHLinkPage::OnInit() {
  SetItemText(IDC_LINK_TEXT, link_.linkText());
  SetItemText(IDC_LINK_URL, link_.linkUrl());
  return true;
}

// The page keeps a reference to the link, so the link must outlive this sheet.
CHLinkSheet::CHLinkSheet(HINSTANCE instance, const CHLink& link)
    : PropertySheetDialog(instance, StringResource(instance, IDS_HLINK_PROPERTIES), PSH_NOAPPLYNOW),
      page_(instance, link) {
  AddPage(page_);
}

}  // namespace farpad
