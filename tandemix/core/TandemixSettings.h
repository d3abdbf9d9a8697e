// Tandemix's saved settings: the values, their defaults, the read order and the error texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The settings key as the window reads and writes it; the registry in the program.
class SettingsStore {
 public:
  enum class ReadResult { Ok, Missing, WrongType };

  virtual ~SettingsStore() = default;
  // Opens the key without creating it; false when it does not exist.
  virtual bool OpenForReading() = 0;
  // Opens the key, creating it when needed; false when that fails.
  virtual bool OpenForWriting() = 0;
  virtual ReadResult ReadInteger(const std::string& name, int32_t& value) = 0;
  virtual bool WriteInteger(const std::string& name, int32_t value) = 0;
  virtual void CloseKey() = 0;
};

// What was read, in the order it was read; reading stops at the first bad value.
struct LoadedSettings {
  bool keyFound = false;
  std::optional<int32_t> server, syncPrompt, suggestMusic, gradiantTitle, port;
  std::string error;  // the text the user sees, empty when all went well
};

LoadedSettings ReadSettings(SettingsStore& store);

// What loading the settings changes in the window, one step each.
class LoadedSettingsTarget {
 public:
  virtual ~LoadedSettingsTarget() = default;
  virtual void SetSyncPrompt(bool checked) = 0;
  virtual void SetSuggestMusic(bool checked) = 0;
  // As the Gradiant Title command does.
  virtual void SwitchGradientOff() = 0;
  // The up-down control's position, and with it the port box and both sockets' port text.
  virtual void SetPort(int32_t position) = 0;
  // The reading error, in the application's error box.
  virtual void ShowError(const std::string& text) = 0;
  // Turns the server role on, listening at the port just set.
  virtual void StartServer() = 0;
};

// LoadSettings: the values that were read, applied in their order; the server role last, and
// only when reading went through to the end.
void ApplyLoadedSettings(const LoadedSettings& loaded, LoadedSettingsTarget& target);

struct SavedSettings {
  bool server;
  bool syncPrompt;
  bool suggestMusic;
  bool gradiantTitle;
  int32_t port;  // the up-down control's position
};

// Writes every value; returns the error text for the user, empty when all went well or
// when the key could not be opened (then nothing is saved).
std::string WriteSettings(SettingsStore& store, const SavedSettings& settings);
