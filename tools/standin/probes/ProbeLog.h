// Probe plug-ins write what the player did to them into "<dll>.log" beside the library.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

inline void ProbeLog(HINSTANCE module, const char* format, ...) {
  // Room for a full module path plus ".log" and its terminator; a result of MAX_PATH or more means
  // a cut-off name, so nothing is logged.
  char path[MAX_PATH + 8];
  const DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  std::strcat(path, ".log");
  // Opened for appending and closed on every call, so each line reaches the file before the next
  // call.
  std::FILE* file = std::fopen(path, "ab");
  if (!file) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  std::fputc('\n', file);
  std::fclose(file);
}

inline bool IsPlayerWindow(HWND window) {
  char name[64] = {};
  // GetClassNameA returns 0 for a window it cannot read, which makes the answer false.
  return GetClassNameA(window, name, sizeof name) && std::strcmp(name, "Winamp v1.x") == 0;
}

inline HINSTANCE OwnModule() {
  HMODULE module = nullptr;
  // Resolves the module that holds this function's code without adding a reference, so nothing
  // needs freeing.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&OwnModule), &module);
  return module;
}
