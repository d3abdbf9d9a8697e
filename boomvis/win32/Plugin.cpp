// The plug-in header, the four module records, their entries and the one export.
#include <windows.h>

#include "common/win32/Boundary.h"
#include "host/PluginRecords.h"
#include "boomvis/win32/AnalogArt.h"
#include "boomvis/win32/DigitalArt.h"
#include "boomvis/win32/GlowArt.h"
#include "boomvis/win32/SpeakerFrame.h"
#include "boomvis/win32/WooferArt.h"

namespace vis {
namespace {

void __cdecl configure(host::VisModule* record);
int __cdecl initialize(host::VisModule* record);
int __cdecl render(host::VisModule* record);
void __cdecl shutdown(host::VisModule* record);
host::VisModule* __cdecl getModule(uint32_t index);

constexpr int32_t kLatencyMillis = 15;
constexpr int32_t kDelayMillis = 15;
constexpr int32_t kSpectrumRows = 2;
constexpr int32_t kWaveformRows = 0;

#define VIS_RECORD(kind)                                                                       \
  host::VisModule {                                                                            \
    traitsOf(kind).descriptionText, nullptr, nullptr, 0, 0, kLatencyMillis, kDelayMillis,      \
        kSpectrumRows, kWaveformRows, {}, {}, configure, initialize, render, shutdown, 0       \
  }

// Shared with the player, which fills in its fields and reads and writes them in place.
host::VisModule records[kModuleCount] = {
    VIS_RECORD(ModuleKind::Digital),
    VIS_RECORD(ModuleKind::Analog),
    VIS_RECORD(ModuleKind::WooferTweeter),
    VIS_RECORD(ModuleKind::Glow),
};

host::VisHeader header = {host::kVisHeaderVersion, "Vantu Speakers v1.01", getModule};

// One hook procedure per module: the hook carries no data of its own to tell them apart.
template <int M>
LRESULT CALLBACK hostMoveHook(int code, WPARAM wParam, LPARAM lParam);

SpeakerFrame frames[kModuleCount] = {
    {ModuleKind::Digital, records[0], hostMoveHook<0>},
    {ModuleKind::Analog, records[1], hostMoveHook<1>},
    {ModuleKind::WooferTweeter, records[2], hostMoveHook<2>},
    {ModuleKind::Glow, records[3], hostMoveHook<3>},
};

DigitalArt digitalArt(frames[0]);
AnalogArt analogArt(frames[1]);
WooferArt wooferArt(frames[2]);
GlowArt glowArt(frames[3]);

template <int M>
LRESULT CALLBACK hostMoveHook(int code, WPARAM wParam, LPARAM lParam) {
  return win32::HookBoundary(code, wParam, lParam,
                             [&] { return frames[M].hostMoveHook(code, wParam, lParam); });
}

SpeakerFrame& frameOf(host::VisModule* record) { return frames[record - records]; }

host::VisModule* __cdecl getModule(uint32_t index) {
  return index < kModuleCount ? &records[index] : nullptr;
}

void __cdecl configure(host::VisModule* record) { frameOf(record).configure(); }
int __cdecl initialize(host::VisModule* record) {
#ifdef BOOMVIS_TEST_LEAK_PER_START
  // The tests' leaking build: a brush that nothing deletes.
  CreateSolidBrush(RGB(1, 2, 3));
#endif
  return frameOf(record).initialize();
}
int __cdecl render(host::VisModule* record) { return frameOf(record).render(); }
void __cdecl shutdown(host::VisModule* record) { frameOf(record).shutdown(); }

}  // namespace
}  // namespace vis

extern "C" __declspec(dllexport) host::VisHeader* __cdecl winampVisGetHeader() {
  return &vis::header;
}
