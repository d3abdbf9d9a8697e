// The modal message boxes and open dialogs through which the roles ask and tell the user.
#pragma once

#include <string>

#include "tandemix/core/OpenDialog.h"

class UserPrompts {
 public:
  virtual ~UserPrompts() = default;
  // Error box with one OK button.
  virtual void ShowError(const std::string& text) = 0;
  // Error box with Yes and No buttons; true on Yes.
  virtual bool AskErrorYesNo(const std::string& text) = 0;
  // Confirmation box with Yes and No buttons; true on Yes.
  virtual bool AskConfirmation(const std::string& text) = 0;
  // Shows the dialog; on a choice sets its FileName to the chosen path and answers true.
  virtual bool Execute(TOpenDialog& dialog) = 0;
};
