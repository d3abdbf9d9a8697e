// A general-purpose plug-in that records how the player loads and calls it; for tests only.
#include <windows.h>

#include "host/PlayerMessages.h"
#include "host/PluginRecords.h"
#include "tools/standin/probes/ProbeLog.h"

namespace {

int __cdecl Initialize();
void __cdecl Configure();
void __cdecl Shutdown();

// The two trailing fields start null; the code reads hostWindow and moduleHandle from this record,
// which the loading player is to fill in before Initialize.
host::GeneralPurposePluginRecord record = {
    host::kGeneralPurposeHeaderVersion, "Probe General Plug-In", Initialize, Configure, Shutdown,
    nullptr, nullptr};

// True only when the caller runs on the thread that owns the player's window.
bool OnWindowThread() {
  return GetWindowThreadProcessId(record.hostWindow, nullptr) == GetCurrentThreadId();
}

int __cdecl Initialize() {
  // The answer is logged as four hex digits, so the default version word shows as 16AF.
  const LRESULT version = SendMessageA(record.hostWindow, host::kMsgPlayer, 0, host::kIpcGetVersion);
  ProbeLog(record.moduleHandle, "initialize player-window=%d own-module=%d window-thread=%d version=%04lX",
           IsPlayerWindow(record.hostWindow), record.moduleHandle == OwnModule(), OnWindowThread(),
           static_cast<unsigned long>(version));
  return 0;
}

void __cdecl Configure() {
  ProbeLog(record.moduleHandle, "configure window-thread=%d", OnWindowThread());
}

void __cdecl Shutdown() {
  ProbeLog(record.moduleHandle, "shutdown player-window=%d window-thread=%d",
           IsPlayerWindow(record.hostWindow), OnWindowThread());
}

}  // namespace

// Exported under an unmangled C name and returns the same static record on every call.
extern "C" __declspec(dllexport) host::GeneralPurposePluginRecord* winampGetGeneralPurposePlugin() {
  return &record;
}
