// The stand-in's message log: one line per message or event, flushed at once for tests.
//   msg NUMBER WPARAM LPARAM ANSWER       a message the player window received
//   event add|clear|dir TEXT             what a finished path or a clear did
//   gen load|initialize|configure|shutdown FILE [RESULT]
//   vis load FILE MODULE-INDEX MODULE-TEXT / vis initialize RESULT / vis render-first THREAD
//   vis shutdown FRAMES
// With times on, each line starts with "@MICROSECONDS " of the machine's monotonic clock,
// which every Wine machine on one host shares.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

class Log {
 public:
  Log(const std::string& path, bool times);
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  std::FILE* file_ = nullptr;
  bool times_ = false;
  std::mutex mutex_;  // the visualization thread logs too
};
