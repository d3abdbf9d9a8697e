// Dialog data exchange: values move between controls and members, into the controls when a
// page opens and back when it is left; a value that does not fit stops the way back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace farpad {

class DataExchange {
 public:
  // `saving` is the way back, from the controls into the members.
  DataExchange(HWND dialog, bool saving) : dialog_(dialog), saving_(saving) {}

  bool Saving() const { return saving_; }
  // A value did not fit: its prompt was shown, its control has the focus, nothing after it moved.
  bool Failed() const { return failed_; }

  // A text of at most maxLength characters; the edit box takes no more from the keyboard.
  void Text(int id, std::string& value, size_t maxLength);
  // A whole number from minimum to maximum; the member changes only when the text fits.
  void Integer(int id, int32_t& value, int32_t minimum, int32_t maximum);
  // The index of the checked button of the radio group that begins with firstId, -1 for none.
  void Radio(int firstId, int32_t& index);

 private:
  void Fail(int id, const std::string& prompt);

  HWND dialog_;
  bool saving_;
  bool failed_ = false;
};

}  // namespace farpad
