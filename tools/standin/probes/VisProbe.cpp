// A visualization plug-in that records how the player drives it; for tests only.
#include <windows.h>

#include "host/PluginRecords.h"
#include "tools/standin/probes/ProbeLog.h"

namespace {

void __cdecl Configure(host::VisModule* module);
int __cdecl Initialize(host::VisModule* module);
int __cdecl Render(host::VisModule* module);
void __cdecl Shutdown(host::VisModule* module);
host::VisModule* __cdecl GetModule(uint32_t index);

host::VisModule probe = {"Probe", nullptr, nullptr, 0, 0, 15, 15, 2, 0, {}, {}, Configure,
                         Initialize, Render, Shutdown, 0};
host::VisHeader header = {host::kVisHeaderVersion, "Probe Visualization", GetModule};

DWORD initThread = 0;
long frames = 0;
bool sawSignal = false;

host::VisModule* __cdecl GetModule(uint32_t index) { return index == 0 ? &probe : nullptr; }

void __cdecl Configure(host::VisModule* module) {
  ProbeLog(module->moduleHandle, "configure");
}

int __cdecl Initialize(host::VisModule* module) {
  initThread = GetCurrentThreadId();
  frames = 0;
  sawSignal = false;
  ProbeLog(module->moduleHandle,
           "initialize player-window=%d own-module=%d window-thread=%d channels=%d",
           IsPlayerWindow(module->hostWindow), module->moduleHandle == OwnModule(),
           GetWindowThreadProcessId(module->hostWindow, nullptr) == initThread,
           static_cast<int>(module->channelCount));
  return 0;
}

int __cdecl Render(host::VisModule* module) {
  if (frames++ == 0) {
    ProbeLog(module->moduleHandle, "render-first same-thread=%d",
             GetCurrentThreadId() == initThread);
  }
  // Either channel may be silent at a given moment (each swells and fades at its own phase), so
  // only the first frame that carries any signal is logged.
  if (!sawSignal) {
    for (int c = 0; c < 2 && !sawSignal; ++c) {
      for (int i = 0; i < host::kSpectrumColumns && !sawSignal; ++i) {
        sawSignal = module->spectrumData[c][i] != 0;
      }
    }
    if (sawSignal) ProbeLog(module->moduleHandle, "render-signal");
  }
  return 0;
}

void __cdecl Shutdown(host::VisModule* module) {
  ProbeLog(module->moduleHandle, "shutdown same-thread=%d frames-positive=%d",
           GetCurrentThreadId() == initThread, frames > 0);
}

}  // namespace

extern "C" __declspec(dllexport) host::VisHeader* winampVisGetHeader() { return &header; }
