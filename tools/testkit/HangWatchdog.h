// The hang watchdog of every Windows-side test program: a test case that runs longer than
// its limit (TESTKIT_HANG_SECONDS, 240 by default) is reported, the programs it started are
// ended, and the test program ends with exit code 3, so that a hang fails the test instead of
// holding up the whole run. Linked into every Windows-side test program by project_test; it
// installs itself as a GoogleTest listener before main runs.
#pragma once

#include <windows.h>

namespace hang_watchdog {

// The limit a test case has, in milliseconds.
DWORD LimitMs();

}  // namespace hang_watchdog
