// Tandemix's saved settings.
#include "tandemix/core/TandemixSettings.h"

namespace {

std::string Quoted(const char* format, const std::string& name) {
  std::string text = format;
  return text.replace(text.find("%s"), 2, name);
}

}  // namespace

LoadedSettings ReadSettings(SettingsStore& store) {
  LoadedSettings loaded;
  if (!store.OpenForReading()) return loaded;
  loaded.keyFound = true;
  const struct {
    const char* name;
    std::optional<int32_t> LoadedSettings::*field;
  } kOrder[] = {
      {"Server", &LoadedSettings::server},
      {"SyncPrompt", &LoadedSettings::syncPrompt},
      {"SuggestMusic", &LoadedSettings::suggestMusic},
      {"GradiantTitle", &LoadedSettings::gradiantTitle},
      {"Port", &LoadedSettings::port},
  };
  for (const auto& item : kOrder) {
    int32_t value = 0;
    const SettingsStore::ReadResult result = store.ReadInteger(item.name, value);
    if (result == SettingsStore::ReadResult::Missing) {
      loaded.error = Quoted("Failed to get data for '%s'", item.name);
      break;
    }
    if (result == SettingsStore::ReadResult::WrongType) {
      loaded.error = Quoted("Invalid data type for '%s'", item.name);
      break;
    }
    loaded.*item.field = value;
  }
  store.CloseKey();
  return loaded;
}

void ApplyLoadedSettings(const LoadedSettings& loaded, LoadedSettingsTarget& target) {
  if (loaded.syncPrompt) target.SetSyncPrompt(*loaded.syncPrompt != 0);
  if (loaded.suggestMusic) target.SetSuggestMusic(*loaded.suggestMusic != 0);
  if (loaded.gradiantTitle && *loaded.gradiantTitle == 0) target.SwitchGradientOff();
  if (loaded.port) target.SetPort(*loaded.port);
  if (!loaded.error.empty()) {
    // Reading stopped there: later values keep their defaults and the role stays off.
    target.ShowError(loaded.error);
    return;
  }
  if (loaded.server && *loaded.server != 0) target.StartServer();
}

std::string WriteSettings(SettingsStore& store, const SavedSettings& settings) {
  if (!store.OpenForWriting()) return std::string();
  const struct {
    const char* name;
    int32_t value;
  } kValues[] = {
      {"Server", settings.server ? 1 : 0},
      {"SyncPrompt", settings.syncPrompt ? 1 : 0},
      {"SuggestMusic", settings.suggestMusic ? 1 : 0},
      {"GradiantTitle", settings.gradiantTitle ? 1 : 0},
      {"Port", settings.port},
  };
  std::string error;
  for (const auto& item : kValues) {
    if (!store.WriteInteger(item.name, item.value)) {
      error = Quoted("Failed to set data for '%s'", item.name);
      break;
    }
  }
  store.CloseKey();
  return error;
}
