// A program a test starts and drives: its process, its windows, its end.
#pragma once

#include <windows.h>

#include <string>

class ProgramProcess {
 public:
  // Starts the command line (Windows paths, quoted as needed) in the program job; Started()
  // says whether it runs.
  explicit ProgramProcess(const std::string& commandLine);
  // Ends the program when it still runs.
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  bool Started() const { return process_.hProcess != nullptr; }
  DWORD Id() const { return process_.dwProcessId; }
  HANDLE Handle() const { return process_.hProcess; }
  bool Running() const { return Started() && !WaitForExit(0); }
  // Its exit code, or nothing while it runs.
  bool ExitCode(DWORD& code) const;

  // Waits for a visible top-level window of this class of the process; nullptr on time-out.
  HWND WaitForWindow(const char* className, DWORD timeoutMs = 20000) const;
  // Waits for a message box (dialog class) of the process; nullptr on time-out.
  HWND WaitForMessageBox(DWORD timeoutMs = 20000) const;
  bool WaitForExit(DWORD timeoutMs) const;
  // Asks the window to close as a user would and waits; ends the program when it does not.
  void Close(HWND window, DWORD timeoutMs = 20000);
  // Ends the program at once.
  void Kill();

 private:
  PROCESS_INFORMATION process_ = {};
};

// Quotes one argument of a command line.
std::string Quote(const std::string& argument);
