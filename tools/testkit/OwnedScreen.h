// Whether this test owns the screen it reads and sends input to.
#pragma once

#include <stdexcept>

// Thrown (and so failing the test) by every screen read and every real input of a test that
// does not own its screen.
class ScreenNotOwned : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Throws ScreenNotOwned unless the runner declared this test the owner of its machine's
// display: a test declared SCREEN in CMake, run through the Wine runner with a display per
// machine (TESTKIT_SCREEN_OWNER names the machine). On any other screen another test's window
// could cover the pixels read or take the input sent.
void RequireOwnedScreen();
