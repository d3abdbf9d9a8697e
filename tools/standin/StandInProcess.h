// Test-side control of a stand-in player process: start it, read its log, close it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/testkit/ProgramProcess.h"
#include "tools/testkit/ScratchFolder.h"

class StandInProcess {
 public:
  // Starts the stand-in with these arguments (a log is added) and waits until it is ready.
  explicit StandInProcess(const std::vector<std::string>& args = {});
  ~StandInProcess();
  StandInProcess(const StandInProcess&) = delete;
  StandInProcess& operator=(const StandInProcess&) = delete;

  bool Ready() const { return window_ != nullptr; }
  HWND Window() const { return window_; }
  DWORD ProcessId() const { return process_->Id(); }
  std::vector<std::string> LogLines() const;
  // The log's file, for a reader that follows it as it grows.
  const std::string& LogPath() const { return logPath_; }
  // Waits until a log line begins with this text.
  bool WaitForLog(const std::string& prefix, DWORD timeoutMs = 15000) const;
  // Asks the player to close as a user would; returns its exit code, or -1 on time-out.
  int Close(DWORD timeoutMs = 30000);

  static std::string ProbePluginsDir();

 private:
  // Removed after the player has ended (members go after the destructor's body).
  ScratchFolder logFolder_;
  std::string logPath_;
  std::unique_ptr<ProgramProcess> process_;
  HWND window_ = nullptr;
};
