// CHLinkSheet and CHLinkPage: a link's properties (its text and address, read-only).
#pragma once

#include <windows.h>

#include <string>

#include "common/win32/PropertySheet.h"

namespace farpad {

class CHLink;

class CHLinkPage : public win32::PropertyPage {
 public:
  CHLinkPage(HINSTANCE instance, const CHLink& link);

 protected:
  bool OnInit() override;

 private:
  const CHLink& link_;
};

// Titled by string 105 ("Properties"), without an Apply button.
class CHLinkSheet : public win32::PropertySheetDialog {
 public:
  CHLinkSheet(HINSTANCE instance, const CHLink& link);

 private:
  CHLinkPage page_;
};

}  // namespace farpad
