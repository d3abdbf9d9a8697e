// The table's rows and the test of flat figures.
#include "tests/reliability/Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Takes the lock because every client thread adds its latency here while the others run.
void Latencies::Add(double milliseconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_.push_back(milliseconds);
}

void Latencies::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  values_.clear();
}

size_t Latencies::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_.size();
}

// Sorts values_ in place under the lock, so it is mutable and later calls see it sorted. The rank
// is ceil(p/100 × count), counted from 1; with 10 values, p=50 gives rank 5 (index 4) and p=99
// gives rank 10 (index 9). For p=0 the rank is 0, and the first value is used.
double Latencies::Percentile(double p) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (values_.empty()) return -1;
  std::sort(values_.begin(), values_.end());
  const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * values_.size()));
  return values_[std::min(values_.size() - 1, rank == 0 ? 0 : rank - 1)];
}

namespace {

std::string Figure(long start, long end) {
  return std::to_string(start) + " -> " + std::to_string(end);
}

// Bytes as mebibytes with one decimal: 1572864 gives "1.5".
std::string Mib(int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

void ScenarioReport::Print() const {
  for (const std::string& note : notes) std::printf("note: %s\n", note.c_str());
  char latency[64] = "-";
  if (p50 >= 0) std::snprintf(latency, sizeof latency, "%.1f / %.1f", p50, p99);
  const std::string lostText = lost < 0 ? "-" : std::to_string(lost);
  // A row with no measured process still prints, with a dash in each of the five figure columns.
  if (processes.empty()) {
    std::printf("REPORT|%s|%ld|%ld|%s|%s|-|-|-|-|-\n", scenario.c_str(), operations, failures,
                lostText.c_str(), latency);
  }
  for (const ProcessFigures& p : processes) {
    std::printf("REPORT|%s|%ld|%ld|%s|%s|%s|%s|%s|%s|%s -> %s\n", scenario.c_str(), operations,
                failures, lostText.c_str(), latency, p.process.c_str(),
                Figure(p.start.kernelHandles, p.end.kernelHandles).c_str(),
                Figure(p.start.gdiObjects, p.end.gdiObjects).c_str(),
                Figure(p.start.userObjects, p.end.userObjects).c_str(),
                Mib(p.start.privateBytes).c_str(), Mib(p.end.privateBytes).c_str());
  }
  std::fflush(stdout);
}

std::string Growth(const ProcessFigures& f, const Slack& slack) {
  std::string grown;
  // A negative figure on either side counts as not measured and is reported just as growth is, so
  // Passed fails. Only a rise above the allowed slack counts; a figure that shrank is flat.
  auto check = [&](const char* name, int64_t start, int64_t end, int64_t allowed) {
    if (start < 0 || end < 0) {
      grown += std::string(grown.empty() ? "" : ", ") + name + " not measured";
    } else if (end - start > allowed) {
      grown += std::string(grown.empty() ? "" : ", ") + name + " " + std::to_string(start) +
               " -> " + std::to_string(end);
    }
  };
  check("handles", f.start.kernelHandles, f.end.kernelHandles, slack.kernelHandles);
  check("GDI", f.start.gdiObjects, f.end.gdiObjects, slack.gdiObjects);
  check("USER", f.start.userObjects, f.end.userObjects, slack.userObjects);
  check("private bytes", f.start.privateBytes, f.end.privateBytes, slack.privateBytes);
  // The process name comes first, so the notes of several processes can be told apart.
  return grown.empty() ? grown : f.process + ": " + grown;
}

bool ScenarioReport::Passed(const Slack& slack) const {
  // Lost is tested with > 0 because -1 means it does not apply.
  if (failures != 0 || lost > 0) return false;
  for (const ProcessFigures& p : processes) {
    if (!Growth(p, slack).empty()) return false;
  }
  return true;
}
