// The conversion error of a bad read, shown to the user one box at a time.
#pragma once

#include <string>

#include "tandemix/core/UserPrompts.h"

class ReadErrorBox {
 public:
  explicit ReadErrorBox(UserPrompts& prompts) : prompts_(prompts) {}

  // Shows the error, or drops it while an earlier one is still showing. A box is modal and
  // lets further reads be handled while it is open; without this, a peer streaming bad bytes
  // would nest one box inside the other until the stack ran out.
  void Show(const std::string& text);

 private:
  UserPrompts& prompts_;
  bool showing_ = false;
};
