// libFuzzer target: farplug's settings key holding anything, read as initialize reads it; the
// port then becomes the endpoint text and the dialog's text.
#include <cstdlib>
#include <string>

#include "common/tests/FuzzedSettingsStore.h"
#include "farplug/core/ServerSettings.h"
#include "rpc/protocol/EndpointPort.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  common::FakeSettingsStore store;
  common::FillStore(store, {farplug::kEnabledValue, farplug::kPortNumberValue}, data, size);
  farplug::ServerSettings settings;
  const farplug::ServerSettings defaults;
  farplug::ReadSettings(store, settings);

  // Only a readable 4-byte number replaces a default.
  auto expected = [&](const char* name, uint32_t fallback) {
    const auto found = store.values.find(name);
    if (!store.keyExists || found == store.values.end()) return fallback;
    const auto& v = found->second;
    if (v.type != common::kValueNumber || v.bytes.size() != 4 || v.bytesUnreadable) return fallback;
    return common::LittleEndian32(v.bytes.data());
  };
  Require(settings.enabled == expected(farplug::kEnabledValue, defaults.enabled));
  Require(settings.portNumber == expected(farplug::kPortNumberValue, defaults.portNumber));

  // The endpoint names a port only when the number is one; the dialog shows the number and
  // reads it back unchanged.
  uint16_t port = 0;
  const bool usable = rpc::ParseEndpointPort(farplug::EndpointText(settings.portNumber), port);
  Require(usable == (settings.portNumber >= 1 && settings.portNumber <= 65535));
  if (usable) Require(port == settings.portNumber);
  const farplug::ConfigDialogView view = farplug::ViewOfSettings(settings);
  Require(farplug::ParsePortText(view.portText) == settings.portNumber);
  farplug::ServerSettings applied = settings;
  farplug::ApplyDialogChoice(view, applied);
  Require(applied.portNumber == settings.portNumber);
  Require(applied.enabled == (settings.enabled != 0 ? 1u : 0u));
  return 0;
}
