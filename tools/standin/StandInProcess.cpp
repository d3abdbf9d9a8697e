// Test-side control of a stand-in player process.
#include "tools/standin/StandInProcess.h"

#include <fstream>

#include "host/PlayerMessages.h"
#include "tools/testkit/Paths.h"
#include "tools/testkit/Wait.h"
#include "tools/testkit/WindowQuery.h"

std::string StandInProcess::ProbePluginsDir() { return WindowsPath(STANDIN_PROBE_PLUGINS); }

StandInProcess::StandInProcess(const std::vector<std::string>& args)
    : logFolder_("standin"), logPath_(logFolder_.PathOf("standin.log")) {
  std::string commandLine = Quote(WindowsPath(STANDIN_EXE)) + " --log " + Quote(logPath_);
  for (const std::string& arg : args) commandLine += " " + Quote(arg);
  process_ = std::make_unique<ProgramProcess>(commandLine);
  if (!process_->Started()) return;
  // A Wine start on a busy machine, through the emulator, can take far longer than usual.
  if (!WaitForLog("ready", 60000)) return;
  const HWND window = FindProcessWindow(process_->Id(), host::kPlayerWindowClass, false);
  if (!window) return;
  // Ready once its window answers. A thread that has not asked for a message for 5 s counts as
  // hung, and a program that gives up at once on a hung player (Tandemix does) would take it
  // for one while a slow start through the emulator has not yet reached the message loop.
  DWORD_PTR answer = 0;
  if (!WaitUntil([&] {
        return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) != 0;
      }, 60000)) {
    return;
  }
  window_ = window;
}

StandInProcess::~StandInProcess() {
  if (process_->Started() && Close() < 0) process_->Kill();
}

std::vector<std::string> StandInProcess::LogLines() const {
  std::vector<std::string> lines;
  std::ifstream in(logPath_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool StandInProcess::WaitForLog(const std::string& prefix, DWORD timeoutMs) const {
  const auto logged = [&] {
    for (const std::string& line : LogLines()) {
      if (line.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  };
  // Not a message of this thread is handled meanwhile: its windows may be a player's.
  PollUntil([&] { return logged() || !process_->Running(); }, timeoutMs, 50);
  // One last look once the player has ended: the line may have been written just before.
  return logged();
}

int StandInProcess::Close(DWORD timeoutMs) {
  DWORD code = 0;
  if (!process_->Started()) return -1;
  if (process_->ExitCode(code)) return static_cast<int>(code);
  if (window_) PostMessageA(window_, WM_CLOSE, 0, 0);
  if (!process_->WaitForExit(timeoutMs)) return -1;
  process_->ExitCode(code);
  return static_cast<int>(code);
}
