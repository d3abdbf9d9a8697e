// libFuzzer target: Tandemix's settings key holding anything (missing values, other types,
// sizes and bytes), read as the main window reads it.
#include <cstdlib>
#include <string>

#include "common/tests/FuzzedSettingsStore.h"
#include "tandemix/core/TandemixSettings.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

class Target : public LoadedSettingsTarget {
 public:
  void SetSyncPrompt(bool) override {}
  void SetSuggestMusic(bool) override {}
  void SwitchGradientOff() override {}
  void SetPort(int32_t) override {}
  void ShowError(const std::string& text) override { Require(!text.empty()); }
  void StartServer() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"Server", "SyncPrompt", "SuggestMusic", "GradiantTitle",
                                       "Port"};
  common::FakeSettingsStore store;
  common::FillStore(store, {kNames[0], kNames[1], kNames[2], kNames[3], kNames[4]}, data, size);
  const LoadedSettings loaded = ReadSettings(store);
  Require(loaded.keyFound == store.keyExists);

  // In order, every value a 4-byte number until the first that is not, which is named in the
  // error; nothing after it is read.
  const std::optional<int32_t> LoadedSettings::*kFields[] = {
      &LoadedSettings::server, &LoadedSettings::syncPrompt, &LoadedSettings::suggestMusic,
      &LoadedSettings::gradiantTitle, &LoadedSettings::port};
  bool stopped = !store.keyExists;
  for (size_t i = 0; i < 5; ++i) {
    const std::optional<int32_t>& field = loaded.*kFields[i];
    if (stopped) {
      Require(!field);
      continue;
    }
    const auto found = store.values.find(kNames[i]);
    const std::string quoted = std::string("'") + kNames[i] + "'";
    if (found == store.values.end()) {
      Require(!field && loaded.error == "Failed to get data for " + quoted);
      stopped = true;
    } else if (found->second.type != common::kValueNumber || found->second.bytes.size() != 4) {
      Require(!field && loaded.error == "Invalid data type for " + quoted);
      stopped = true;
    } else if (found->second.bytesUnreadable) {
      Require(!field && loaded.error == "Failed to get data for " + quoted);
      stopped = true;
    } else {
      Require(field && static_cast<uint32_t>(*field) ==
                           common::LittleEndian32(found->second.bytes.data()));
    }
  }
  if (!stopped) Require(loaded.error.empty());

  Target target;
  ApplyLoadedSettings(loaded, target);
  return 0;
}
