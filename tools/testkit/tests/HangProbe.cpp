// A test program that hangs on purpose, for the watchdog's test: its one case starts a
// program of its own (this file again, sleeping), notes that program's process number in the
// file TESTKIT_PROBE_FILE names, and never ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/testkit/ProgramProcess.h"

namespace {

TEST(HangProbe, StartsAProgramAndHangs) {
  char self[MAX_PATH] = {}, file[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  ASSERT_GT(GetEnvironmentVariableA("TESTKIT_PROBE_FILE", file, MAX_PATH), 0u);
  ProgramProcess sleeper(Quote(self) + " sleep");
  ASSERT_TRUE(sleeper.Started());
  // Written whole, then named: the reader never sees half a number.
  const std::string written = std::string(file) + ".new";
  FILE* out = std::fopen(written.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fprintf(out, "%lu\n", static_cast<unsigned long>(sleeper.Id()));
  ASSERT_EQ(std::fclose(out), 0);
  ASSERT_TRUE(MoveFileExA(written.c_str(), file, MOVEFILE_REPLACE_EXISTING));
  Sleep(INFINITE);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "sleep") == 0) {
    Sleep(INFINITE);
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
