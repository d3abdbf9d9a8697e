// A program a test starts and drives.
#include "tools/testkit/ProgramProcess.h"

#include <vector>

#include "tools/testkit/ProgramJob.h"
#include "tools/testkit/Wait.h"
#include "tools/testkit/WindowQuery.h"

// CreateProcessA needs a writable command line, so the string is copied into a buffer that ends in
// a NUL.
ProgramProcess::ProgramProcess(const std::string& commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  std::vector<char> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back('\0');
  // Suspended until it is in the job, so that nothing it starts escapes the job.
  if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                      nullptr, &startup, &process_)) {
    // A failed start leaves every handle and the process number zero, so Started() reads false and
    // the destructor does nothing.
    process_ = {};
    return;
  }
  program_job::Adopt(process_.hProcess);
  // The program runs only from here, after it joined the job.
  ResumeThread(process_.hThread);
}

ProgramProcess::~ProgramProcess() {
  if (!process_.hProcess) return;
  Kill();
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

// False when nothing started, when the query fails or while the process runs; a program that exits
// with STILL_ACTIVE's own value also reads as running.
bool ProgramProcess::ExitCode(DWORD& code) const {
  return process_.hProcess && GetExitCodeProcess(process_.hProcess, &code) && code != STILL_ACTIVE;
}

HWND ProgramProcess::WaitForWindow(const char* className, DWORD timeoutMs) const {
  HWND found = nullptr;
  // The lambda keeps the last window found, so the result survives the wait; nullptr when the time
  // ran out.
  WaitUntil([&] { return (found = FindProcessWindow(Id(), className)) != nullptr; }, timeoutMs);
  return found;
}

HWND ProgramProcess::WaitForMessageBox(DWORD timeoutMs) const {
  // "#32770" is the system's dialog class, which message boxes use.
  return WaitForWindow("#32770", timeoutMs);
}

bool ProgramProcess::WaitForExit(DWORD timeoutMs) const {
  // A time-out of 0 only asks whether the process has ended.
  return process_.hProcess && WaitForSingleObject(process_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

void ProgramProcess::Close(HWND window, DWORD timeoutMs) {
  if (window) PostMessageA(window, WM_CLOSE, 0, 0);
  // Without a window this only waits; a program still running after the time-out is killed.
  if (!WaitForExit(timeoutMs)) Kill();
}

void ProgramProcess::Kill() {
  // A program that has already ended keeps its own exit code.
  if (!process_.hProcess || WaitForExit(0)) return;
  TerminateProcess(process_.hProcess, 99);
  // The process ends with exit code 99, and the wait of up to 5 s lets its end show in ExitCode
  // and WaitForExit.
  WaitForSingleObject(process_.hProcess, 5000);
}

// The argument goes between double quotes as it stands, so a path with spaces stays one argument.
std::string Quote(const std::string& argument) { return "\"" + argument + "\""; }
