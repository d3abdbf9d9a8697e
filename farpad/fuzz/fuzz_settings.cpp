// libFuzzer target: farpad's settings key holding anything, read as farpad starts; the host and
// port then make the string binding, which must name that host and port again.
#include <cstdlib>
#include <string>

#include "common/tests/FuzzedSettingsStore.h"
#include "farpad/core/ClientSettings.h"
#include "rpc/runtime/RpcClient.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace farpad;
  common::FakeSettingsStore store;
  common::FillStore(store, {kHostValue, kPortNumberValue, kMouseWheelModeValue,
                            kVertPositionValue, kHorizPositionValue},
                    data, size);
  ClientSettings settings;
  readClientSettings(store, settings);

  // The host field never holds more than it can, nor a zero.
  Require(settings.host.size() < kHostFieldSize);
  Require(settings.host.find('\0') == std::string::npos);
  // A missing value keeps the start value, one that cannot be read or has the wrong size gives
  // the default, a 4-byte one its number.
  auto expected = [&](const char* name, int32_t fallback) {
    const auto found = store.values.find(name);
    if (!store.keyExists || found == store.values.end()) return fallback;
    const auto& v = found->second;
    if (v.bytesUnreadable || v.bytes.size() != 4) return fallback;
    return static_cast<int32_t>(common::LittleEndian32(v.bytes.data()));
  };
  Require(settings.portNumber == expected(kPortNumberValue, kDefaultPortNumber));
  Require(settings.mouseWheelMode == expected(kMouseWheelModeValue, kDefaultMouseWheelMode));
  Require(settings.vertPosition == expected(kVertPositionValue, kDefaultPosition));
  Require(settings.horizPosition == expected(kHorizPositionValue, kDefaultPosition));

  // Whatever the host holds, the binding made of it names it and the port again.
  settings.portText = MakePortText(settings.portNumber);
  std::string stringBinding;
  Require(rpc::StringBindingCompose("", settings.protocolSequence, settings.host,
                                    settings.portText, "", stringBinding) == rpc::kStatusOk);
  rpc::RpcBinding binding;
  Require(rpc::BindingFromStringBinding(stringBinding, binding) == rpc::kStatusOk);
  Require(binding.NetworkAddress() == (settings.host.empty() ? "localhost" : settings.host));
  Require(binding.Endpoint() == settings.portText);
  return 0;
}
