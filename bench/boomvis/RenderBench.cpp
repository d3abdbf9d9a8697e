// boomvis under Wine: the time render takes per frame for a music-like sequence, against a
// full redraw of both windows (both painted, then the level drawn from nothing) measured in the
// same run, for each module in full and bar mode; then a soak of SOAK_FRAMES frames per module,
// the player moved and resized every 500 frames, with the cost of a frame over its first and
// last 2,000 frames and the process's GDI and USER objects before and after. This program
// plays the player: it owns a window of the player's class, loads the plug-in and calls its
// entries on its own thread.
//   boomvis_render_bench.exe PLUGIN_DLL [FRAMES [SOAK_FRAMES]]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/boomvis/MusicSpectrum.h"
#include "host/PluginRecords.h"

namespace {

constexpr int kModules = 4;

HWND MakePlayerWindow() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
  wc.lpszClassName = "Winamp v1.x";
  RegisterClassA(&wc);
  return CreateWindowExA(0, wc.lpszClassName, "Winamp", WS_POPUP | WS_VISIBLE, 300, 300, 275, 116,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

std::vector<HWND> SpeakerWindows(const char* className) {
  std::vector<HWND> found;
  for (HWND w = FindWindowExA(nullptr, nullptr, className, nullptr); w;
       w = FindWindowExA(nullptr, w, className, nullptr)) {
    found.push_back(w);
  }
  return found;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart;
}

// Microseconds per frame of render alone, and of a full redraw followed by render.
void Measure(host::VisModule* module, const std::vector<HWND>& speakers, int frames,
             const char* mode) {
  boomvis_bench::MusicSpectrum music;
  for (int f = 0; f < 50; ++f) {  // warm up
    music.Frame(f, module->spectrumData);
    module->render(module);
    Pump();
  }
  double renderSeconds = 0.0, fullSeconds = 0.0;
  for (int f = 0; f < frames; ++f) {
    music.Frame(f, module->spectrumData);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    module->render(module);
    QueryPerformanceCounter(&b);
    renderSeconds += Seconds(a, b);
    Pump();
  }
  music = boomvis_bench::MusicSpectrum();
  for (int f = 0; f < frames; ++f) {
    music.Frame(f, module->spectrumData);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    for (HWND w : speakers) RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    module->render(module);
    QueryPerformanceCounter(&b);
    fullSeconds += Seconds(a, b);
    Pump();
  }
  const double render = renderSeconds / frames * 1e6;
  const double full = fullSeconds / frames * 1e6;
  std::printf("%-20s %-5s render %8.1f us/frame, full redraw %8.1f us/frame, ratio %.3f\n",
              module->descriptionText, mode, render, full, render / full);
  std::fflush(stdout);
}

// The process's own GDI and USER objects, counted by the resource probe's library (beside this
// program): GetGuiResources answers 0 under Wine. -1 when the library is missing.
using CountFn = DWORD(WINAPI*)(LPVOID);

long CountObjects(const char* function) {
  static const HMODULE probe = LoadLibraryA("resprobe.dll");
  const auto count = probe ? reinterpret_cast<CountFn>(reinterpret_cast<void (*)()>(
                                 GetProcAddress(probe, function)))
                           : nullptr;
  return count ? static_cast<long>(count(nullptr)) : -1;
}

long CountGdiObjects() { return CountObjects("CountGdiObjects"); }
long CountUserObjects() { return CountObjects("CountUserObjects"); }

// Microseconds per frame of render over a block of frames.
double RenderBlock(host::VisModule* module, boomvis_bench::MusicSpectrum& music, int& frame,
                   int frames) {
  double seconds = 0.0;
  for (int f = 0; f < frames; ++f, ++frame) {
    music.Frame(frame, module->spectrumData);
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    module->render(module);
    QueryPerformanceCounter(&b);
    seconds += Seconds(a, b);
    Pump();
  }
  return seconds / frames * 1e6;
}

// One module rendering `frames` frames while the player moves and changes size: the cost of a
// frame over the first and the last blocks of frames, and the objects held once the run has
// settled and when it ends (each counted with the module stopped, so only what it leaves
// behind counts).
void Soak(HWND player, host::VisModule* module, int frames) {
  constexpr int kBlock = 500;  // frames between two moves of the player
  // The player's places in turn: full, double, bar and double bar; the cost of a frame is
  // compared over the first round of the four and the last, so like with like.
  static const RECT kPlaces[] = {{300, 300, 575, 416}, {310, 300, 860, 532},
                                 {300, 310, 575, 324}, {320, 300, 870, 328}};
  constexpr int kRound = 4 * kBlock;
  boomvis_bench::MusicSpectrum music;
  int frame = 0;
  SetWindowPos(player, nullptr, 300, 300, 275, 116, SWP_NOZORDER);
  // A first short run, so that what the system keeps after a first use is not counted.
  if (module->initialize(module) != 0) return;
  RenderBlock(module, music, frame, 50);
  module->shutdown(module);
  Pump();
  const long gdiBefore = CountGdiObjects();
  const long userBefore = CountUserObjects();

  if (module->initialize(module) != 0) return;
  Pump();
  double first = 0.0, last = 0.0;
  const int rounds = frames / kRound;
  for (int block = 0; block < rounds * 4; ++block) {
    const RECT& r = kPlaces[block % 4];
    SetWindowPos(player, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER);
    Pump();
    const double cost = RenderBlock(module, music, frame, kBlock) * kBlock;
    if (block < 4) first += cost / kRound;
    if (block >= (rounds - 1) * 4) last += cost / kRound;
  }
  module->shutdown(module);
  Pump();
  const long gdiAfter = CountGdiObjects();
  const long userAfter = CountUserObjects();
  std::printf("soak %-20s %d frames: first %d %6.1f us/frame, last %d %6.1f us/frame, ratio %.2f; "
              "GDI objects %ld -> %ld, USER objects %ld -> %ld\n",
              module->descriptionText, rounds * kRound, kRound, first, kRound, last, last / first,
              gdiBefore, gdiAfter, userBefore, userAfter);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: boomvis_render_bench PLUGIN_DLL [FRAMES]\n");
    return 2;
  }
  const int frames = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int soakFrames = argc > 3 ? std::atoi(argv[3]) : 0;
  const HWND player = MakePlayerWindow();
  HMODULE library = LoadLibraryA(argv[1]);
  if (!player || !library) {
    std::fprintf(stderr, "cannot start: window %p, library %p\n", static_cast<void*>(player),
                 static_cast<void*>(library));
    return 1;
  }
  auto get = reinterpret_cast<host::GetVisHeaderFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, host::kVisExport)));
  host::VisHeader* header = get ? get() : nullptr;
  if (!header) return 1;
  std::printf("== boomvis render under Wine: %d music-like frames each ==\n", frames);
  for (uint32_t index = 0; index < kModules; ++index) {
    host::VisModule* module = header->getModule(index);
    module->hostWindow = player;
    module->moduleHandle = library;
    module->sampleRate = 44100;
    module->channelCount = 2;
    for (const auto& size : {std::pair<int, int>{275, 116}, std::pair<int, int>{275, 14}}) {
      SetWindowPos(player, nullptr, 300, 300, size.first, size.second, SWP_NOZORDER);
      if (module->initialize(module) != 0) {
        std::printf("%s: initialize failed\n", module->descriptionText);
        continue;
      }
      Pump();
      Measure(module, SpeakerWindows(module->descriptionText), frames,
              size.second >= 116 ? "full" : "bar");
      module->shutdown(module);
      // The quit message of the destroyed windows is the player's to take.
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
  }
  if (soakFrames > 0) {
    std::printf("== boomvis soak: %d frames a module, the player moved every 500 through full, "
                "double, bar and double bar ==\n", soakFrames);
    for (uint32_t index = 0; index < kModules; ++index) {
      Soak(player, header->getModule(index), soakFrames);
    }
  }
  FreeLibrary(library);
  DestroyWindow(player);
  return 0;
}
