// Test-side control of a stand-in player process.
#include "tools/standin/StandInProcess.h"

#include <cstdio>
#include <fstream>

#include "host/PlayerMessages.h"

std::string StandInProcess::ProbePluginsDir() { return WindowsPath(STANDIN_PROBE_PLUGINS); }

namespace {

struct FindByProcess {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK MatchPlayerWindow(HWND window, LPARAM param) {
  auto* find = reinterpret_cast<FindByProcess*>(param);
  char name[64] = {};
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == find->processId && GetClassNameA(window, name, sizeof name) &&
      std::string(name) == host::kPlayerWindowClass) {
    find->found = window;
    return FALSE;
  }
  return TRUE;
}

std::string Quote(const std::string& arg) { return "\"" + arg + "\""; }

}  // namespace

StandInProcess::StandInProcess(const std::vector<std::string>& args) {
  static LONG counter = 0;
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  logPath_ = std::string(temp) + "standin-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(InterlockedIncrement(&counter)) + ".log";
  DeleteFileA(logPath_.c_str());

  std::string commandLine = Quote(WindowsPath(STANDIN_EXE)) + " --log " + Quote(logPath_);
  for (const std::string& arg : args) commandLine += " " + Quote(arg);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  std::vector<char> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back('\0');
  if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process_)) {
    return;
  }
  // A Wine start on a busy machine, through the emulator, can take far longer than usual.
  if (!WaitForLog("ready", 60000)) return;
  FindByProcess find = {process_.dwProcessId, nullptr};
  EnumWindows(MatchPlayerWindow, reinterpret_cast<LPARAM>(&find));
  window_ = find.found;
}

StandInProcess::~StandInProcess() {
  if (process_.hProcess) {
    if (Close() < 0) TerminateProcess(process_.hProcess, 99);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
}

std::vector<std::string> StandInProcess::LogLines() const {
  std::vector<std::string> lines;
  std::ifstream in(logPath_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool StandInProcess::WaitForLog(const std::string& prefix, DWORD timeoutMs) const {
  const DWORD start = GetTickCount();
  for (;;) {
    for (const std::string& line : LogLines()) {
      if (line.compare(0, prefix.size(), prefix) == 0) return true;
    }
    if (GetTickCount() - start > timeoutMs) return false;
    if (process_.hProcess && WaitForSingleObject(process_.hProcess, 50) == WAIT_OBJECT_0) {
      // One last look: the line may have been written just before the exit.
      for (const std::string& line : LogLines()) {
        if (line.compare(0, prefix.size(), prefix) == 0) return true;
      }
      return false;
    }
  }
}

int StandInProcess::Close(DWORD timeoutMs) {
  if (!process_.hProcess) return -1;
  DWORD code = 0;
  if (GetExitCodeProcess(process_.hProcess, &code) && code != STILL_ACTIVE) {
    return static_cast<int>(code);
  }
  if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
  GetExitCodeProcess(process_.hProcess, &code);
  return static_cast<int>(code);
}
