// The hang watchdog: a test that runs longer than its limit is reported, the programs it
// started (the program job) are ended, and the test program ends with exit code 3, so that a
// hang fails the test instead of holding up the whole run. Every GoogleTest program of the
// Windows side has it per case (project_test links its listener in, installed before main);
// a program that is no GoogleTest program (a scenario's driver, a load program) calls
// WatchRun once.
#pragma once

#include <windows.h>

#include <string>

namespace hang_watchdog {

// The limit a test case has, in milliseconds: TESTKIT_HANG_SECONDS, 240 s by default.
DWORD LimitMs();

// Reports WHAT as hung after LIMITMS, ends every program of the job and this process (3).
[[noreturn]] void EndHung(const std::string& what, DWORD limitMs);

// From now on, the whole run of this program ends as hung once LIMITMS have passed.
void WatchRun(DWORD limitMs, const std::string& what);

}  // namespace hang_watchdog
