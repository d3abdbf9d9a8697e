// Stands in for the program a link opens with: notes how the shell asked it to show itself.
// Registered as a link handler by the window tests; appends "<show command> <link>" to the
// file named by its first argument.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (__argc < 3) return 1;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
  FILE* file = std::fopen(__argv[1], "a");
  if (!file) return 1;
  std::fprintf(file, "%d %s\n", show, __argv[2]);
  std::fclose(file);
  return 0;
}
