// boomvis under Wine: the time render takes per frame for a music-like sequence, against a
// full redraw of both windows (both painted, then the level drawn from nothing) measured in the
// same run, for each module in full and bar mode. This program plays the player: it owns a
// window of the player's class, loads the plug-in and calls its entries on its own thread.
//   boomvis_render_bench.exe PLUGIN_DLL [FRAMES]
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: boomvis_render_bench PLUGIN_DLL [FRAMES]\n");
    return 2;
  }
  const int frames = argc > 2 ? std::atoi(argv[2]) : 1000;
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
  FreeLibrary(library);
  DestroyWindow(player);
  return 0;
}
