// Measuring a process once it has settled.
#include "tests/reliability/Scenario.h"

#include <cstdio>

// Reads only from offset_ on, so each call scans just the bytes added since the last. A line still
// without its line feed waits in partial_ until a later call reads the rest. A file that cannot be
// opened leaves the count as it was.
long LogTail::Count() {
  std::FILE* file = std::fopen(path_.c_str(), "rb");
  if (!file) return count_;
  std::fseek(file, offset_, SEEK_SET);
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    offset_ += static_cast<long>(got);
    for (size_t i = 0; i < got; ++i) {
      if (buffer[i] != '\n') {
        partial_ += buffer[i];
        continue;
      }
      // A line shorter than the prefix never matches.
      if (partial_.compare(0, prefix_.size(), prefix_) == 0) ++count_;
      partial_.clear();
    }
  }
  std::fclose(file);
  return count_;
}

bool FullRun() {
  char value[8] = {};
  return GetEnvironmentVariableA("RELIABILITY_FULL", value, sizeof value) > 0 && value[0] != '0';
}

DWORD HangBoundMs(DWORD fullMs) { return FullRun() ? fullMs : 9 * 60 * 1000; }

ResourceCounts MeasureWhenIdle(ResourceProbe& probe) {
  // That first reading is thrown away.
  probe.Measure();  // the first loads the probe library
  ResourceCounts last = probe.Measure();
  // Up to 20 tries 500 ms apart (10 s). It stops at two readings in a row with the same handle,
  // GDI and USER counts; private bytes are not compared.
  for (int i = 0; i < 20; ++i) {
    Sleep(500);
    const ResourceCounts next = probe.Measure();
    const bool same = next.kernelHandles == last.kernelHandles &&
                      next.gdiObjects == last.gdiObjects && next.userObjects == last.userObjects;
    last = next;
    if (same) break;
  }
  return last;
}

ResourceCounts MeasureWhenIdle(ResourceProbe& probe, const ResourceCounts& baseline,
                               const Slack& slack, const std::function<void()>& nudge) {
  if (nudge) nudge();
  ResourceCounts last = probe.Measure();
  // Up to 80 tries 500 ms apart (40 s). Only growth past the slack keeps it waiting, and the last
  // reading is returned even if it never settled.
  for (int i = 0; i < 80; ++i) {
    const bool settled = last.kernelHandles - baseline.kernelHandles <= slack.kernelHandles &&
                         last.gdiObjects - baseline.gdiObjects <= slack.gdiObjects &&
                         last.userObjects - baseline.userObjects <= slack.userObjects;
    if (settled) break;
    Sleep(500);
    if (nudge) nudge();
    last = probe.Measure();
  }
  return last;
}
