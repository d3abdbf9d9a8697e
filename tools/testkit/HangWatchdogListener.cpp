// The hang watchdog of every GoogleTest program of the Windows side: each case, and the
// set-up before the first, gets the whole limit from its start.
#include <gtest/gtest.h>

#include <string>

#include "tools/testkit/HangWatchdog.h"

namespace hang_watchdog {
namespace {

// What is being watched. Never freed: GoogleTest deletes its listeners while the process ends.
struct Watch {
  CRITICAL_SECTION lock;
  DWORD limit = 0;
  std::string what;
  DWORD start = 0;
  HANDLE running = nullptr;  // set once the watching thread runs
  HANDLE over = nullptr;     // set when the tests are over
  HANDLE thread = nullptr;
};

Watch& State() {
  static Watch* const watch = [] {
    auto* made = new Watch;
    InitializeCriticalSection(&made->lock);
    made->running = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    made->over = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return made;
  }();
  return *watch;
}

void Arm(const std::string& what) {
  Watch& watch = State();
  EnterCriticalSection(&watch.lock);
  watch.what = what;
  watch.start = GetTickCount();
  LeaveCriticalSection(&watch.lock);
}

DWORD WINAPI Run(LPVOID) {
  Watch& watch = State();
  SetEvent(watch.running);
  for (;;) {
    if (WaitForSingleObject(watch.over, 500) == WAIT_OBJECT_0) return 0;
    EnterCriticalSection(&watch.lock);
    const bool hung = GetTickCount() - watch.start > watch.limit;
    const std::string what = watch.what;
    LeaveCriticalSection(&watch.lock);
    if (hung) EndHung(what, watch.limit);
  }
}

// The watching thread is fully started before the tests begin and has ended before the
// program does: a thread still starting or running while the process ends made the emulated
// Wine process crash at its exit now and then, after a test that took no time.
class Watchdog : public ::testing::EmptyTestEventListener {
 public:
  void OnTestProgramStart(const ::testing::UnitTest&) override {
    Watch& watch = State();
    watch.limit = LimitMs();
    Arm("the set-up before the first test");
    watch.thread = CreateThread(nullptr, 0, Run, nullptr, 0, nullptr);
    if (watch.thread) WaitForSingleObject(watch.running, INFINITE);
  }
  void OnTestSuiteStart(const ::testing::TestSuite& suite) override {
    Arm(std::string("the set-up of ") + suite.name());
  }
  void OnTestStart(const ::testing::TestInfo& test) override {
    Arm(std::string(test.test_suite_name()) + "." + test.name());
  }
  void OnTestEnd(const ::testing::TestInfo& test) override {
    Arm(std::string("the tear-down after ") + test.test_suite_name() + "." + test.name());
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    Watch& watch = State();
    if (!watch.thread) return;
    SetEvent(watch.over);
    WaitForSingleObject(watch.thread, INFINITE);
    CloseHandle(watch.thread);
    watch.thread = nullptr;
  }
};

// Installed before main, so that a test program needs nothing of its own for it.
const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
  return true;
}();

}  // namespace
}  // namespace hang_watchdog
