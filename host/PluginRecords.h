// Records the player shares with its plug-ins, in their 32-bit layout.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace host {

// General-purpose plug-in: exported as winampGetGeneralPurposePlugin, files gen_*.dll.
struct GeneralPurposePluginRecord {
  int32_t headerVersion;  // 16
  const char* descriptionText;
  int(__cdecl* initialize)();
  void(__cdecl* configure)();
  void(__cdecl* shutdown)();
  HWND hostWindow;         // filled by the player before initialize
  HINSTANCE moduleHandle;  // filled by the player before initialize
};
using GetGeneralPurposePluginFn = GeneralPurposePluginRecord*(__cdecl*)();
inline constexpr const char kGeneralPurposeExport[] = "winampGetGeneralPurposePlugin";
inline constexpr int32_t kGeneralPurposeHeaderVersion = 16;

struct VisModule;

// Visualization plug-in: exported as winampVisGetHeader, files vis_*.dll.
struct VisHeader {
  int32_t headerVersion;  // 0x101
  const char* descriptionText;
  VisModule*(__cdecl* getModule)(uint32_t index);
};
using GetVisHeaderFn = VisHeader*(__cdecl*)();
inline constexpr const char kVisExport[] = "winampVisGetHeader";
inline constexpr int32_t kVisHeaderVersion = 0x101;
inline constexpr int kSpectrumColumns = 576;

struct VisModule {
  const char* descriptionText;
  HWND hostWindow;
  HINSTANCE moduleHandle;
  int32_t sampleRate;
  int32_t channelCount;
  int32_t latencyMillis;
  int32_t delayMillis;
  int32_t spectrumRows;
  int32_t waveformRows;
  unsigned char spectrumData[2][kSpectrumColumns];
  unsigned char waveformData[2][kSpectrumColumns];
  void(__cdecl* configure)(VisModule*);
  int(__cdecl* initialize)(VisModule*);
  int(__cdecl* render)(VisModule*);
  void(__cdecl* shutdown)(VisModule*);
  uint32_t moduleData;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(GeneralPurposePluginRecord) == 28);
static_assert(offsetof(GeneralPurposePluginRecord, hostWindow) == 20);
static_assert(offsetof(GeneralPurposePluginRecord, moduleHandle) == 24);
static_assert(sizeof(VisHeader) == 12);
static_assert(offsetof(VisModule, spectrumData) == 36);
static_assert(offsetof(VisModule, waveformData) == 36 + 1152);
static_assert(offsetof(VisModule, configure) == 36 + 2304);
static_assert(offsetof(VisModule, moduleData) == 36 + 2304 + 16);
static_assert(sizeof(VisModule) == 2360);
#endif

}  // namespace host
