// A test program that hangs on purpose, for the watchdog's tests: it starts a program of its
// own (this file again, sleeping), notes that program's process number in the file
// TESTKIT_PROBE_FILE names, and never ends. As a GoogleTest program (its one case hangs) it
// has the per-case watchdog; with "run" it is a plain program that watches its whole run.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/testkit/HangWatchdog.h"
#include "tools/testkit/ProgramProcess.h"

namespace {

// False when the program or its note could not be made.
bool StartSleeperAndNoteIt(std::unique_ptr<ProgramProcess>& sleeper) {
  char self[MAX_PATH] = {}, file[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (GetEnvironmentVariableA("TESTKIT_PROBE_FILE", file, MAX_PATH) == 0) return false;
  sleeper = std::make_unique<ProgramProcess>(Quote(self) + " sleep");
  if (!sleeper->Started()) return false;
  // Written whole, then named: the reader never sees half a number.
  const std::string written = std::string(file) + ".new";
  FILE* out = std::fopen(written.c_str(), "w");
  if (!out) return false;
  std::fprintf(out, "%lu\n", static_cast<unsigned long>(sleeper->Id()));
  return std::fclose(out) == 0 &&
         MoveFileExA(written.c_str(), file, MOVEFILE_REPLACE_EXISTING) != FALSE;
}

TEST(HangProbe, StartsAProgramAndHangs) {
  std::unique_ptr<ProgramProcess> sleeper;
  ASSERT_TRUE(StartSleeperAndNoteIt(sleeper));
  Sleep(INFINITE);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "sleep") == 0) {
    Sleep(INFINITE);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "run") == 0) {
    hang_watchdog::WatchRun(hang_watchdog::LimitMs(), "the probe's run");
    std::unique_ptr<ProgramProcess> sleeper;
    if (!StartSleeperAndNoteIt(sleeper)) return 1;
    Sleep(INFINITE);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
