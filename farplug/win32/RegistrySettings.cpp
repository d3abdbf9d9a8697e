// The settings key under HKEY_CURRENT_USER, read once at start and written once at shutdown.
#include "farplug/win32/RegistrySettings.h"

#include "common/win32/RegistryKey.h"
#include "farplug/win32/PluginState.h"

namespace farplug {

namespace {

// Created for writing with its class text, as a non-volatile key with full access.
win32::RegistryStore SettingsInRegistry() {
  return win32::RegistryStore(HKEY_CURRENT_USER, kSettingsKey, kSettingsKeyClass, KEY_ALL_ACCESS);
}

}  // namespace

void readSettings() {
  win32::RegistryStore store = SettingsInRegistry();
  ReadSettings(store, serverSettings);
}

void writeSettings() {
  win32::RegistryStore store = SettingsInRegistry();
  WriteSettings(store, serverSettings);
}

}  // namespace farplug
