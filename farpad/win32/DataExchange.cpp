// Data exchange with the standard prompts of a field that does not fit.
#include "farpad/win32/DataExchange.h"

#include <windowsx.h>

#include <vector>

#include "farpad/core/FieldValidation.h"
#include "farpad/win32/ProgramTitle.h"
#include "common/win32/WindowText.h"

namespace farpad {

namespace {

// The class name and the button's type bits are compared, so a check box in the same group ends
// the group. The 16-byte buffer holds "Button".
bool IsRadioButton(HWND control) {
  char name[16] = {};
  GetClassNameA(control, name, sizeof name);
  if (lstrcmpiA(name, "Button") != 0) return false;
  const LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// The group's buttons: the first one and its followers up to the next group's start.
std::vector<HWND> RadioGroup(HWND first) {
  std::vector<HWND> buttons;
  // The walk follows the window order after the first button. It stops at the end, at a control
  // that is not a radio button, or at the next WS_GROUP style.
  for (HWND control = first; control && IsRadioButton(control);
       control = GetWindow(control, GW_HWNDNEXT)) {
    if (control != first && (GetWindowLongA(control, GWL_STYLE) & WS_GROUP)) break;
    buttons.push_back(control);
  }
  return buttons;
}

}  // namespace

void DataExchange::Text(int id, std::string& value, size_t maxLength) {
  // After one failure every later call returns at once, so the members of fields after the failed
  // one keep their old values.
  if (failed_) return;
  HWND control = GetDlgItem(dialog_, id);
  if (!saving_) {
    Edit_LimitText(control, static_cast<int>(maxLength));
    SetWindowTextA(control, value.c_str());
    return;
  }
  std::string text = win32::WindowText(control);
  // The limit holds the keyboard only: a text set from outside can still be longer.
  if (text.size() > maxLength) return Fail(id, textLengthPrompt(maxLength));
  value = std::move(text);
}

void DataExchange::Integer(int id, int32_t& value, int32_t minimum, int32_t maximum) {
  if (failed_) return;
  HWND control = GetDlgItem(dialog_, id);
  if (!saving_) {
    SetWindowTextA(control, std::to_string(value).c_str());
    return;
  }
  const IntegerFieldResult result = checkIntegerField(win32::WindowText(control), minimum, maximum);
  // An empty value means the text did not fit the range or the number rules. The prompt comes from
  // checkIntegerField.
  if (!result.value) return Fail(id, result.prompt);
  value = *result.value;
}

void DataExchange::Radio(int firstId, int32_t& index) {
  if (failed_) return;
  const std::vector<HWND> buttons = RadioGroup(GetDlgItem(dialog_, firstId));
  if (!saving_) {
    for (size_t i = 0; i < buttons.size(); ++i) {
      // An index outside the group, such as -1, leaves every button unchecked.
      Button_SetCheck(buttons[i], static_cast<int32_t>(i) == index ? BST_CHECKED : BST_UNCHECKED);
    }
    return;
  }
  // When more than one button is checked, the last one wins. When none is, the index stays -1.
  index = -1;
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (Button_GetCheck(buttons[i]) == BST_CHECKED) index = static_cast<int32_t>(i);
  }
}

void DataExchange::Fail(int id, const std::string& prompt) {
  failed_ = true;
  MessageBoxA(dialog_, prompt.c_str(), kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
  HWND control = GetDlgItem(dialog_, id);
  SetFocus(control);
  // The whole text is selected so the user can type over it at once.
  Edit_SetSel(control, 0, -1);
}

}  // namespace farpad
