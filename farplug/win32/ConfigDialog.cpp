// Dialog 101's procedure: shows serverSettings on opening, takes them back on OK and Apply.
#include "farplug/win32/ConfigDialog.h"

#include <string>

#include "farplug/win32/PluginState.h"
#include "farplug/win32/resource.h"

namespace farplug {

namespace {

void OnInitDialog(HWND dialog) {
  const ConfigDialogView view = ViewOfSettings(serverSettings);
  CheckDlgButton(dialog, IDC_ENABLED, view.enabledChecked ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextA(dialog, IDC_PORT, view.portText.c_str());
}

std::string ControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  std::string text(static_cast<size_t>(GetWindowTextLengthA(control)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(control, &text[0], static_cast<int>(text.size()))));
  return text;
}

void ApplyShownValues(HWND dialog) {
  ConfigDialogView shown;
  shown.enabledChecked = IsDlgButtonChecked(dialog, IDC_ENABLED) == BST_CHECKED;
  shown.portText = ControlText(dialog, IDC_PORT);
  ApplyDialogChoice(shown, serverSettings);
}

void OnCommand(HWND dialog, int id) {
  switch (id) {
    case IDOK:
      ApplyShownValues(dialog);
      EndDialog(dialog, IDOK);
      break;
    case IDC_APPLY:
      ApplyShownValues(dialog);
      break;
    case IDCANCEL:  // also the Escape key and the close box
      EndDialog(dialog, IDCANCEL);
      break;
  }
}

}  // namespace

INT_PTR CALLBACK configDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  try {
    switch (message) {
      case WM_INITDIALOG:
        OnInitDialog(dialog);
        break;
      case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        break;
    }
  } catch (...) {
    // Nothing may unwind into the window system; the settings then stay as they were.
  }
  return 0;
}

}  // namespace farplug
