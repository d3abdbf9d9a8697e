// One row of the load, fault and soak table, and the figures it is made of.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tools/resprobe/ResourceProbe.h"

// Call latencies from many threads; percentiles at the end.
class Latencies {
 public:
  void Add(double milliseconds);
  void Clear();
  // The p-th percentile (0..100) by nearest rank; -1 when nothing was added.
  double Percentile(double p) const;
  size_t Count() const;

 private:
  mutable std::mutex mutex_;
  mutable std::vector<double> values_;
};

// How much a figure may grow between two measurements and still count as flat.
struct Slack {
  long kernelHandles = 0;
  long gdiObjects = 0;
  long userObjects = 0;
  int64_t privateBytes = 0;
};

struct ProcessFigures {
  std::string process;  // what was measured, as the table names it
  ResourceCounts start, end;
};

struct ScenarioReport {
  std::string scenario;
  long operations = 0;
  long failures = 0;
  long lost = 0;           // -1: does not apply
  double p50 = -1, p99 = -1;  // milliseconds; -1: does not apply
  std::vector<ProcessFigures> processes;
  std::vector<std::string> notes;  // what went wrong, for the log

  // Prints the row as "REPORT|..." lines (one per measured process) for the table, and the
  // notes, to standard output.
  void Print() const;
  // No failure, nothing lost, every figure of every process within its slack.
  bool Passed(const Slack& slack) const;
};

// A figure of a process that grew past its slack, as text; empty when all are flat.
std::string Growth(const ProcessFigures& figures, const Slack& slack);
