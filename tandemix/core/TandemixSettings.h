// Tandemix's saved settings: the values, their defaults, the read order and the error texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/core/SettingsKey.h"

// What was read, in the order it was read; reading stops at the first bad value.
struct LoadedSettings {
  bool keyFound = false;
  std::optional<int32_t> server, syncPrompt, suggestMusic, gradiantTitle, port;
  std::string error;  // the text the user sees, empty when all went well
};

// Each value must be a 4-byte number; its type is asked for first, so that a long text reads as
// the wrong type and not as missing.
LoadedSettings ReadSettings(common::SettingsStore& store);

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
std::string WriteSettings(common::SettingsStore& store, const SavedSettings& settings);
