// farplug's benchmark: RemoteGetFileList latency by folder size against a bare directory-search
// loop over the same folder in this same process, and RemoteSendMessage round trips per second
// through the player's window with 1 and 20 clients. Each figure comes with its ratio to a
// baseline measured in the same run; nothing here passes or fails.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "rpc/protocol/RemoteControl.h"
#include "host/PlayerMessages.h"
#include "farplug/tests/FarplugTestSupport.h"
#include "tools/standin/StandInProcess.h"

using namespace farplug_test;

namespace {

constexpr double kMeasureSeconds = 2.0;

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct ListingFigure {
  size_t entries;
  uint32_t status;
  size_t textChars;
  double medianMs;
  double bareMs;
  size_t bareChars;
  double cpuMs;      // processor time of this process a listing, every thread
  double bareCpuMs;  // the same for a bare search
  double nullMs;     // a call that lists nothing: the round trip through the RPC runtimes alone
  double nullCpuMs;
  double wokenMs;    // the bare search on a thread woken for it, as the server's are
};

// Processor time of this process so far, every thread, in milliseconds.
double ProcessCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  const auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
  };
  return ms(kernel) + ms(user);
}

double Median(std::vector<double>& samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// The baseline: the same two directory searches that the listing makes, with the bare search
// calls alone, reading names until the text they would make no longer fits the list's buffer.
// Returns the characters that text would hold.
size_t BareSearch() {
  size_t chars = 0;
  for (const bool playlists : {true, false}) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(playlists ? "*.m3u" : "*.mp*", &data);
    if (find == INVALID_HANDLE_VALUE) continue;
    bool first = true;
    do {
      // Playlists are joined by line feeds; music takes one line feed first and one after each.
      const size_t piece = std::strlen(data.cFileName) + (playlists ? !first : 1 + first);
      if (chars + piece > remote::kFileListBufferSize - 1) {
        FindClose(find);
        return chars;
      }
      chars += piece;
      first = false;
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  return chars;
}

// The bare search on a thread of its own that waits to be woken, as the server's connection
// threads do. Under Wine a search off the process's first thread costs more: Wine builds a
// folder's names with the C library's allocator, whose arena for such a thread gives its pages
// back after each search, so every search takes them again.
class WokenSearch {
 public:
  WokenSearch() : thread_([this] { Serve(); }) {}
  ~WokenSearch() {
    quit_ = true;
    SetEvent(go_);
    thread_.join();
    CloseHandle(go_);
    CloseHandle(done_);
  }
  WokenSearch(const WokenSearch&) = delete;
  WokenSearch& operator=(const WokenSearch&) = delete;

  void Run() {
    SetEvent(go_);
    WaitForSingleObject(done_, INFINITE);
  }

 private:
  void Serve() {
    for (;;) {
      WaitForSingleObject(go_, INFINITE);
      if (quit_) return;
      BareSearch();
      SetEvent(done_);
    }
  }

  HANDLE go_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE done_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  std::atomic<bool> quit_{false};
  std::thread thread_;
};

ListingFigure MeasureListing(uint16_t port, size_t entries) {
  ScratchFolder folder("farplug-bench-" + std::to_string(entries));
  char name[32];
  for (size_t i = 0; i < entries; ++i) {
    std::snprintf(name, sizeof name, "track%05u.mp3", static_cast<unsigned>(i));
    folder.AddFile(name);
  }
  CurrentFolder current(folder.Path());
  Client client(port);
  std::string text;
  uint32_t bufferSize = 0;
  ListingFigure figure{entries, client.FileList(text, bufferSize), text.size(), 0, 0, 0, 0, 0, 0, 0, 0};  // warm-up
  figure.bareChars = BareSearch();
  // In turns, a listing, a bare search, a call that the filter answers at once (a message that
  // never reaches the window: the same connection, request, thread and reply as a listing,
  // without the search and its 32 KB) and the bare search on a woken thread, so that the load of
  // the moment falls on all alike. The
  // processor time beside the elapsed time tells work from waiting: on a busy machine a thread
  // woken for the listing may wait for a processor where the bare search runs on.
  WokenSearch woken;
  std::vector<double> listings, bares, nulls, wokens;
  double listingCpu = 0, bareCpu = 0, nullCpu = 0;
  const double end = Now() + kMeasureSeconds * 2;
  while (Now() < end || listings.size() < 5) {
    double cpu = ProcessCpuMs();
    double start = Now();
    client.FileList(text, bufferSize);
    listings.push_back((Now() - start) * 1000);
    listingCpu += ProcessCpuMs() - cpu;
    cpu = ProcessCpuMs();
    start = Now();
    BareSearch();
    bares.push_back((Now() - start) * 1000);
    bareCpu += ProcessCpuMs() - cpu;
    cpu = ProcessCpuMs();
    start = Now();
    client.Calls().RemoteSendMessage(0, 0, 0);
    nulls.push_back((Now() - start) * 1000);
    nullCpu += ProcessCpuMs() - cpu;
    start = Now();
    woken.Run();
    wokens.push_back((Now() - start) * 1000);
  }
  figure.cpuMs = listingCpu / static_cast<double>(listings.size());
  figure.bareCpuMs = bareCpu / static_cast<double>(bares.size());
  figure.nullCpuMs = nullCpu / static_cast<double>(nulls.size());
  figure.nullMs = Median(nulls);
  figure.medianMs = Median(listings);
  figure.bareMs = Median(bares);
  figure.wokenMs = Median(wokens);
  return figure;
}

// Calls per second of `call` on `clients` threads, each with a binding of its own.
template <typename Call>
double CallsPerSecond(uint16_t port, int clients, Call call) {
  std::atomic<long> calls{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&] {
      Client client(port);
      call(client);  // connects and binds outside the measurement
      while (!stop) {
        call(client);
        ++calls;
      }
    });
  }
  Sleep(300);
  const long before = calls;
  const double start = Now();
  Sleep(static_cast<DWORD>(kMeasureSeconds * 1000));
  const double rate = (calls - before) / (Now() - start);
  stop = true;
  for (std::thread& t : threads) t.join();
  return rate;
}

void BenchListing() {
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  InProcessPlayer player;
  player.Initialize();
  if (!WaitUntilServing(port)) {
    std::printf("listing: the plug-in did not serve\n");
    return;
  }
  std::printf("RemoteGetFileList, plug-in inside this process, names like track00001.mp3, against\n"
              "the same directory searches made bare in this process (status 14: the 32 KB list\n"
              "is full, and both stop there)\n");
  std::printf("%8s %7s %11s %11s %11s %9s %18s %18s %10s %9s %9s\n", "entries", "status",
              "text chars", "median ms", "bare ms", "vs bare", "cpu ms: list/bare",
              "empty call ms/cpu", "floor", "woken ms", "vs woken");
  for (size_t entries : {0u, 100u, 1000u, 10000u}) {
    const ListingFigure f = MeasureListing(port, entries);
    std::printf("%8zu %7u %11zu %11.3f %11.3f %8.2fx %8.3f/%-8.3f %8.3f/%-8.3f %9.2fx %9.3f %8.2fx%s\n",
                f.entries, f.status, f.textChars, f.medianMs, f.bareMs, f.medianMs / f.bareMs,
                f.cpuMs, f.bareCpuMs, f.nullMs, f.nullCpuMs, (f.bareMs + f.nullMs) / f.bareMs,
                f.wokenMs, f.medianMs / f.wokenMs,
                f.bareChars == f.textChars ? "" : "  (bare loop counted another length)");
  }
  std::printf("(empty call: RemoteSendMessage of a message the filter answers itself, in turns with the\n"
              " others; floor: the bare search plus that round trip, over the bare search: the least\n"
              " ratio any listing that goes through the RPC runtimes can have here; woken: the bare\n"
              " search on a thread woken for it, as a server's thread is: under Wine a search off the\n"
              " first thread takes its memory pages again each time, from the C library's allocator)\n");
}

void BenchSendMessage() {
  const uint16_t port = FreePort();
  StoreSettings(1, port);
  StandInProcess player({"--no-vis", "--plugins", PluginsDir()});
  if (!player.Ready() || !WaitUntilServing(port)) {
    std::printf("send message: the player or the plug-in did not start\n");
    return;
  }
  const HWND window = player.Window();
  std::atomic<bool> stop{false};
  long direct = 0;
  double start = Now();
  while (Now() - start < kMeasureSeconds) {
    SendMessageA(window, host::kMsgPlayer, 0, host::kIpcIsPlaying);
    ++direct;
  }
  const double directRate = direct / (Now() - start);

  std::printf("\nRemoteSendMessage(1024, 0, 104) through the stand-in player's window\n");
  std::printf("baseline: SendMessageA from this process %10.0f /s\n", directRate);
  std::printf("%8s %16s %16s %12s %12s\n", "clients", "filtered /s", "to window /s",
              "vs filtered", "vs direct");
  for (int clients : {1, 20}) {
    // A message the filter answers without the window: the RPC round trip alone.
    const double rpcOnly = CallsPerSecond(port, clients, [](Client& c) {
      c.Calls().RemoteSendMessage(0, 0, 0);
    });
    const double throughWindow = CallsPerSecond(port, clients, [](Client& c) {
      c.Calls().RemoteSendMessage(host::kMsgPlayer, 0, host::kIpcIsPlaying);
    });
    std::printf("%8d %16.0f %16.0f %11.2fx %11.2fx\n", clients, rpcOnly, throughWindow,
                throughWindow / rpcOnly, throughWindow / directRate);
  }
  player.Close();
}

}  // namespace

int main() {
  try {
    BenchListing();
    BenchSendMessage();
  } catch (const std::exception& e) {
    std::printf("benchmark stopped: %s\n", e.what());
    return 1;
  }
  return 0;
}
