// Driving another process's windows as an automation tool does: find, read texts, click.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The Windows path of a Linux path, as Wine's Z: drive shows it.
std::string WindowsPath(const std::string& linuxPath);

// Starts a program (Windows path and arguments) and closes it when the object goes.
class ProgramProcess {
 public:
  explicit ProgramProcess(const std::string& commandLine);
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  bool Started() const { return process_.hProcess != nullptr; }
  DWORD Id() const { return process_.dwProcessId; }
  // Waits for a visible top-level window of this class owned by the process.
  HWND WaitForWindow(const char* className, DWORD timeoutMs = 20000) const;
  // Waits for a message box (dialog class) of the process; nullptr on time-out.
  HWND WaitForMessageBox(DWORD timeoutMs = 20000) const;
  bool WaitForExit(DWORD timeoutMs) const;
  // Asks the window to close and waits; kills the process when it does not end.
  void Close(HWND window, DWORD timeoutMs = 20000);

 private:
  PROCESS_INFORMATION process_ = {};
};

HWND FindProcessWindow(DWORD processId, const char* className, bool visibleOnly = true);
std::string WindowText(HWND window);
std::string ClassName(HWND window);
// The message text of a message box (its static text control).
std::string MessageBoxText(HWND box);
// Every child window, depth first.
std::vector<HWND> Children(HWND parent);
HWND ChildById(HWND parent, int id);

// Texts that other processes' common controls hand out only through their own memory.
std::string StatusBarText(HWND statusBar, int part);
std::string ListViewText(HWND listView, int row, int column);
int ListViewCount(HWND listView);
// Selects one row of another process's list view, as a click would.
bool ListViewSelect(HWND listView, int row);
// The screen rectangle of a row; empty when there is no such row.
RECT ListViewRowRect(HWND listView, int row);

// Waits until the condition holds, pumping this thread's messages; false on time-out.
template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs = 10000) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > timeoutMs) return false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(30);
  }
  return true;
}
