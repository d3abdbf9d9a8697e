// Tandemix's saved settings.
#include "tandemix/core/TandemixSettings.h"

namespace {

// Replaces only the first "%s" with the name; each of the three formats passed here holds exactly
// one, so find never comes back with npos.
std::string Quoted(const char* format, const std::string& name) {
  std::string text = format;
  return text.replace(text.find("%s"), 2, name);
}

// Missing and WrongType lead to different texts in the error the user sees.
enum class ReadResult { Ok, Missing, WrongType };

ReadResult ReadInteger(common::SettingsKey& key, const char* name, int32_t& value) {
  // The first read, given 0, is only checked for type and size, so a value that is not a 4-byte
  // number is WrongType before its data is fetched.
  const std::optional<common::StoredValue> kind = key.Read(name, 0);
  if (!kind) return ReadResult::Missing;
  if (kind->type != common::kValueNumber || kind->size != 4) return ReadResult::WrongType;
  const std::optional<common::StoredValue> number = key.Read(name, 4);
  // A second read that fails, comes back incomplete or holds other than 4 bytes counts as Missing.
  if (!number || !number->Complete() || number->size != 4) return ReadResult::Missing;
  value = static_cast<int32_t>(common::LittleEndian32(number->bytes.data()));
  return ReadResult::Ok;
}

}  // namespace

LoadedSettings ReadSettings(common::SettingsStore& store) {
  LoadedSettings loaded;
  const std::unique_ptr<common::SettingsKey> key = store.OpenForReading();
  if (!key) return loaded;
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
  // Stops at the first bad value; e.g. with SuggestMusic missing, server and syncPrompt are set,
  // gradiantTitle and port stay empty, and error is "Failed to get data for 'SuggestMusic'".
  for (const auto& item : kOrder) {
    int32_t value = 0;
    const ReadResult result = ReadInteger(*key, item.name, value);
    if (result == ReadResult::Missing) {
      loaded.error = Quoted("Failed to get data for '%s'", item.name);
      break;
    }
    if (result == ReadResult::WrongType) {
      loaded.error = Quoted("Invalid data type for '%s'", item.name);
      break;
    }
    loaded.*item.field = value;
  }
  return loaded;
}

void ApplyLoadedSettings(const LoadedSettings& loaded, LoadedSettingsTarget& target) {
  if (loaded.syncPrompt) target.SetSyncPrompt(*loaded.syncPrompt != 0);
  if (loaded.suggestMusic) target.SetSuggestMusic(*loaded.suggestMusic != 0);
  // Only a stored 0 switches the gradient off; any other value leaves it as it is.
  if (loaded.gradiantTitle && *loaded.gradiantTitle == 0) target.SwitchGradientOff();
  if (loaded.port) target.SetPort(*loaded.port);
  if (!loaded.error.empty()) {
    // Reading stopped there: later values keep their defaults and the role stays off.
    target.ShowError(loaded.error);
    return;
  }
  // Server is read first but acted on last, after SetPort, so the role listens at the loaded port.
  if (loaded.server && *loaded.server != 0) target.StartServer();
}

std::string WriteSettings(common::SettingsStore& store, const SavedSettings& settings) {
  const std::unique_ptr<common::SettingsKey> key = store.OpenForWriting();
  if (!key) return std::string();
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
    // The cast keeps the port's bits, e.g. -1 is written as 0xFFFFFFFF; the first failed write
    // stops the loop and later values are not written.
    if (!key->WriteNumber(item.name, static_cast<uint32_t>(item.value))) {
      error = Quoted("Failed to set data for '%s'", item.name);
      break;
    }
  }
  return error;
}
