// The hang watchdog's limit and its end of a hung test program.
#include "tools/testkit/HangWatchdog.h"

#include <cstdio>
#include <cstdlib>

#include "tools/testkit/ProgramJob.h"

namespace hang_watchdog {

DWORD LimitMs() {
  char text[32] = {};
  if (GetEnvironmentVariableA("TESTKIT_HANG_SECONDS", text, sizeof text) > 0) {
    const long seconds = std::strtol(text, nullptr, 10);
    if (seconds > 0) return static_cast<DWORD>(seconds) * 1000;
  }
  return 240 * 1000;
}

void EndHung(const std::string& what, DWORD limitMs) {
  std::fflush(stdout);
  std::fprintf(stderr,
               "\nwatchdog: %s still runs after %lu s: it hung; ending it and every program it "
               "started\n",
               what.c_str(), static_cast<unsigned long>(limitMs / 1000));
  std::fflush(stderr);
  program_job::EndAll(3);
  ExitProcess(3);
}

namespace {

struct Run {
  DWORD limitMs;
  std::string what;
};

DWORD WINAPI EndAfter(LPVOID param) {
  const Run* run = static_cast<const Run*>(param);
  Sleep(run->limitMs);
  EndHung(run->what, run->limitMs);
}

}  // namespace

void WatchRun(DWORD limitMs, const std::string& what) {
  // Read by the thread until the process ends: never freed.
  HANDLE thread = CreateThread(nullptr, 0, EndAfter, new Run{limitMs, what}, 0, nullptr);
  if (thread) CloseHandle(thread);
}

}  // namespace hang_watchdog
