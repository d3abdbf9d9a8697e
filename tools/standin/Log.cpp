// The stand-in's message log.
#include "tools/standin/Log.h"

#include <chrono>
#include <cstdarg>

Log::Log(const std::string& path, bool times) : times_(times) {
  // An empty path leaves file_ null, and Line then writes nothing.
  if (!path.empty()) file_ = std::fopen(path.c_str(), "wb");
}

Log::~Log() {
  if (file_) std::fclose(file_);
}

void Log::Line(const char* format, ...) {
  if (!file_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (times_) {
    using namespace std::chrono;
    // The stamp is steady_clock in microseconds, printed before the message on the same line.
    std::fprintf(file_, "@%lld ",
                 static_cast<long long>(
                     duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()));
  }
  va_list args;
  va_start(args, format);
  std::vfprintf(file_, format, args);
  va_end(args);
  std::fputc('\n', file_);
  std::fflush(file_);
}
