// One conversion-error box at a time.
#include "tandemix/core/ReadErrorBox.h"

void ReadErrorBox::Show(const std::string& text) {
  if (showing_) return;
  struct Showing {
    bool& flag;
    explicit Showing(bool& f) : flag(f) { flag = true; }
    ~Showing() { flag = false; }
  } showing(showing_);
  prompts_.ShowError(text);
}
