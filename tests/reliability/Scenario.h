// What the load, fault and soak programs share: a stopwatch, measuring a process once it is
// idle, and how much its figures may move and still count as flat. (Their hang watchdog is the
// test kit's.)
#pragma once

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tests/reliability/Report.h"
#include "tools/resprobe/ResourceProbe.h"

// Follows a log file as it grows, counting the lines that begin with a text.
class LogTail {
 public:
  LogTail(std::string path, std::string prefix) : path_(std::move(path)), prefix_(std::move(prefix)) {}
  // The lines so far that begin with the prefix.
  long Count();

 private:
  std::string path_, prefix_, partial_;
  long offset_ = 0;
  long count_ = 0;
};

// True when RELIABILITY_FULL is set (make soak): the scenario runs at its full size, not the
// short one the suite runs.
bool FullRun();

// The hang bound of a load, fault or soak program (for the test kit's WatchRun): FULLMS at full
// size; in the suite's short run 9 minutes, within the test's own time-out (600 s), so that
// the watchdog, not the runner, ends it and every program it started, and names it.
DWORD HangBoundMs(DWORD fullMs);

class Stopwatch {
 public:
  Stopwatch() { QueryPerformanceCounter(&start_); }
  double Milliseconds() const {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - start_.QuadPart) /
           static_cast<double>(frequency.QuadPart);
  }

 private:
  LARGE_INTEGER start_;
};

// A server's threads end a moment after its last client has gone, and the heap keeps what its
// busiest moment took: a server is flat when its objects are back where they were and its
// memory has not grown past what one more busy moment may take. A few handles may come once:
// a lock (mingw's winpthreads) makes its event the first time two threads meet at it, and
// keeps it for its life.
inline constexpr Slack kServerSlack = {4, 0, 0, 1 << 20};
// A program whose window draws much (Tandemix's list, chat and trackers): Wine makes a few
// drawing objects for a window once for good (a drawing context with its region, the bitmaps
// of a scroll bar), at the first moment they are needed, early or late in a run; under load
// up to six came after a four-round warm-up. A leak of one object a round still shows in any
// run of more rounds than this.
inline constexpr Slack kWindowSlack = {4, 6, 0, 1 << 20};
// A client program keeps no more per call than a server does.
inline constexpr Slack kClientSlack = kServerSlack;

// The figures once the process has settled: taken again (for up to 10 s) while the handles
// still differ from the previous figure, or, given a baseline, (for up to 40 s) until they are
// back within the slack of it.
ResourceCounts MeasureWhenIdle(ResourceProbe& probe);
// `nudge`, when given, runs before each try: a server that tidies up after finished connections
// when the next one arrives (farplug's runtime joins their threads then) is given one.
ResourceCounts MeasureWhenIdle(ResourceProbe& probe, const ResourceCounts& baseline,
                               const Slack& slack = kServerSlack,
                               const std::function<void()>& nudge = nullptr);
