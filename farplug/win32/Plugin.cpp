// The plug-in record, its one export and the three entries the player calls.
#include <windows.h>

#include "farplug/core/Description.h"
#include "farplug/win32/ConfigDialog.h"
#include "farplug/win32/Listener.h"
#include "farplug/win32/PluginState.h"
#include "farplug/win32/RegistrySettings.h"
#include "farplug/win32/resource.h"

namespace farplug {

host::GeneralPurposePluginRecord plugin = {
    host::kGeneralPurposeHeaderVersion, "", initialize, configure, shutdown, nullptr, nullptr};
ServerSettings serverSettings;
char* patternBuffer = nullptr;

namespace {

void SetDescription() {
  // Older systems leave a path cut at the buffer's end without its zero.
  char path[kModulePathSize] = {};
  GetModuleFileNameA(plugin.moduleHandle, path, sizeof path - 1);
  auto* description = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, kDescriptionSize));
  if (description == nullptr) return;
  FormatDescription(FileNameOfPath(path), description);
  plugin.descriptionText = description;
}

}  // namespace

int __cdecl initialize() {
  try {
    SetDescription();
    readSettings();
    if (serverSettings.enabled == 1) {
      // No stub memory manager here: the pattern buffer is a plain block kept until unload.
      patternBuffer = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, kPatternBufferSize));
      if (patternBuffer == nullptr) {
        MessageBoxA(plugin.hostWindow, "Error allocating plugin memory", "Error", MB_OK);
      }
      StartListener(serverSettings.portNumber);
    }
  } catch (...) {
    // Out of memory while starting: the player goes on without remote control.
  }
  return 0;
}

void __cdecl configure() {
  DialogBoxParamA(plugin.moduleHandle, MAKEINTRESOURCEA(IDD_CONFIG), plugin.hostWindow,
                  configDialogProc, 0);
}

void __cdecl shutdown() {
  try {
    stopListening();
    FinishListener();
  } catch (...) {
    // A runtime lock that failed: the settings are saved all the same.
  }
  writeSettings();
}

}  // namespace farplug

extern "C" __declspec(dllexport) host::GeneralPurposePluginRecord* __cdecl
winampGetGeneralPurposePlugin() {
  return &farplug::plugin;
}
