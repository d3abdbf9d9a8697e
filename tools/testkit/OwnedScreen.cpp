// Whether this test owns the screen it reads and sends input to.
#include "tools/testkit/OwnedScreen.h"

#include <windows.h>

void RequireOwnedScreen() {
  char machine[256] = {};
  if (GetEnvironmentVariableA("TESTKIT_SCREEN_OWNER", machine, sizeof machine) == 0) {
    throw ScreenNotOwned(
        "this test reads the screen or sends real input but does not own its screen: declare "
        "it SCREEN with a MACHINE of its own (project_test) and run it through "
        "tools/run-tests.sh, which gives every machine a display of its own");
  }
}
