// Settings rules: what a stored value reads as, the write order, the endpoint text and dialog 101.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/tests/FakeSettingsStore.h"
#include "farplug/core/ServerSettings.h"

namespace farplug {
namespace {

using common::FakeSettingsStore;

// A stored value: its type and bytes.
struct Stored {
  uint32_t type;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Bytes(uint32_t number, size_t size = 4) {
  std::vector<uint8_t> bytes(size);
  // The low bytes go first, and bytes past the fourth stay zero. For example, Bytes(9001, 2) gives
  // {0x29, 0x23}.
  for (size_t i = 0; i < size && i < 4; ++i) bytes[i] = static_cast<uint8_t>(number >> (8 * i));
  return bytes;
}

// A well-formed four-byte number value.
Stored Dword(uint32_t number) { return {common::kValueNumber, Bytes(number)}; }

// Any type and size, for values the reader must ignore.
Stored Other(uint32_t type, uint32_t size, uint32_t bytes = 0) { return {type, Bytes(bytes, size)}; }

struct ReadCase {
  const char* behaviour;
  std::map<std::string, Stored> values;
  uint32_t enabled, portNumber;
};

TEST(ReadSettings, TakesOnlyFourByteDwordsAndKeepsTheDefaultsOtherwise) {
  // The defaults 1 and 8000 survive any value that is not a four-byte number. A four-byte number
  // is taken without range checks, even Enabled 2 or port 0xFFFFFFFF.
  const ReadCase cases[] = {
      {"empty key", {}, 1, 8000},
      {"both stored", {{"Enabled", Dword(0)}, {"Port Number", Dword(9001)}}, 0, 9001},
      {"enabled 2 is kept as read", {{"Enabled", Dword(2)}}, 2, 8000},
      {"port beyond 16 bits is kept as read", {{"Port Number", Dword(0xFFFFFFFF)}}, 1, 0xFFFFFFFF},
      {"text value", {{"Enabled", Other(1, 4, 0x00003030)}}, 1, 8000},
      {"binary value", {{"Port Number", Other(3, 4, 9002)}}, 1, 8000},
      {"dword of the wrong size", {{"Port Number", Other(common::kValueNumber, 8, 9003)}}, 1, 8000},
      {"short dword", {{"Enabled", Other(common::kValueNumber, 2, 0)}}, 1, 8000},
      {"64-bit value", {{"Port Number", Other(11, 8, 9004)}}, 1, 8000},
  };
  for (const ReadCase& c : cases) {
    FakeSettingsStore store;
    for (const auto& [name, value] : c.values) store.SetBytes(name, value.type, value.bytes);
    ServerSettings settings;
    ReadSettings(store, settings);
    EXPECT_EQ(settings.enabled, c.enabled) << c.behaviour;
    EXPECT_EQ(settings.portNumber, c.portNumber) << c.behaviour;
  }
}

TEST(ReadSettings, ReadsEnabledThenThePortWithRoomForANumberOnly) {
  FakeSettingsStore store;
  store.SetNumber("Enabled", 1);
  store.SetNumber("Port Number", 8001);
  ServerSettings settings;
  ReadSettings(store, settings);
  // Each read offers exactly four bytes, Enabled first and then the port.
  EXPECT_EQ(store.reads, (std::vector<std::pair<std::string, uint32_t>>{{"Enabled", 4},
                                                                         {"Port Number", 4}}));
}

TEST(ReadSettings, MissingKeyLeavesTheInitialValues) {
  FakeSettingsStore store;
  store.keyExists = false;
  ServerSettings settings;
  ReadSettings(store, settings);
  EXPECT_EQ(settings.enabled, 1u);
  EXPECT_EQ(settings.portNumber, 8000u);
}

TEST(WriteSettings, WritesEnabledOnlyAfterThePortWasStored) {
  const ServerSettings settings{2, 8123};
  FakeSettingsStore stored;
  stored.keyExists = false;
  // The write succeeds even though the key did not exist beforehand.
  WriteSettings(stored, settings);
  EXPECT_EQ(stored.writes, (std::vector<std::string>{"Port Number", "Enabled"}));
  EXPECT_EQ(stored.Number("Port Number"), 8123u);
  EXPECT_EQ(stored.Number("Enabled"), 2u);

  FakeSettingsStore refusing;
  refusing.refused.insert(kPortNumberValue);
  // If the port write is refused, Enabled is never attempted, so nothing is stored.
  WriteSettings(refusing, settings);
  EXPECT_EQ(refusing.writes, (std::vector<std::string>{"Port Number"}));
  EXPECT_TRUE(refusing.values.empty());

  FakeSettingsStore locked;
  locked.writable = false;
  // A store that cannot be written gets no write at all.
  WriteSettings(locked, settings);
  EXPECT_TRUE(locked.writes.empty());
}

TEST(EndpointText, IsTheSignedDecimalOfThePort) {
  // The port is printed as a signed 32-bit number. 0xFFFFFFFF gives "-1" and 0x80000000 gives
  // "-2147483648", while 70000 stays as it is.
  const std::pair<uint32_t, const char*> cases[] = {
      {8000, "8000"}, {0, "0"}, {65535, "65535"}, {70000, "70000"}, {0xFFFFFFFF, "-1"},
      {0x80000000, "-2147483648"}};
  for (auto [port, text] : cases) EXPECT_EQ(EndpointText(port), text) << port;
}

TEST(ParsePortText, ReadsUnsignedDecimalsThatFitThirtyTwoBits) {
  // Surrounding spaces and leading zeros are accepted. A sign, an inner space, other characters or
  // anything above 4294967295 give nothing.
  const std::pair<const char*, std::optional<uint32_t>> cases[] = {
      {"8000", 8000},          {"  8001 ", 8001},        {"007", 7},
      {"0", 0},                {"4294967295", 4294967295u}, {"", std::nullopt},
      {"   ", std::nullopt},   {"80a", std::nullopt},    {"-1", std::nullopt},
      {"+5", std::nullopt},    {"8 000", std::nullopt},  {"4294967296", std::nullopt},
      {"99999999999999999999999", std::nullopt}};
  for (auto [text, expected] : cases) EXPECT_EQ(ParsePortText(text), expected) << '"' << text << '"';
}

TEST(ConfigDialog, OpensCheckedForAnyNonZeroEnabled) {
  const std::pair<uint32_t, bool> cases[] = {{0, false}, {1, true}, {2, true}, {0xFFFFFFFF, true}};
  for (auto [enabled, checked] : cases) {
    EXPECT_EQ(ViewOfSettings({enabled, 8000}).enabledChecked, checked) << enabled;
  }
  // Unlike EndpointText, the dialog shows the port unsigned.
  EXPECT_EQ(ViewOfSettings({1, 4294967295u}).portText, "4294967295");
}

struct ApplyCase {
  const char* behaviour;
  ServerSettings before;
  ConfigDialogView shown;
  ServerSettings after;
};

TEST(ConfigDialog, OkAndApplyStoreOneOrZeroAndOnlyAReadablePort) {
  // The check box stores exactly 1 or 0. The port changes only when ParsePortText accepts the
  // text. The enabled choice still applies when the port text is rejected.
  const ApplyCase cases[] = {
      {"checked stores 1 even over 2", {2, 8000}, {true, "8000"}, {1, 8000}},
      {"cleared stores 0", {1, 8000}, {false, "8000"}, {0, 8000}},
      {"new port", {1, 8000}, {true, "9100"}, {1, 9100}},
      {"empty port text keeps the port", {1, 8100}, {true, ""}, {1, 8100}},
      {"unreadable port text keeps the port", {0, 8100}, {true, "12x"}, {1, 8100}},
      {"overflowing port text keeps the port", {1, 8100}, {false, "5000000000"}, {0, 8100}},
  };
  for (const ApplyCase& c : cases) {
    ServerSettings settings = c.before;
    ApplyDialogChoice(c.shown, settings);
    EXPECT_EQ(settings.enabled, c.after.enabled) << c.behaviour;
    EXPECT_EQ(settings.portNumber, c.after.portNumber) << c.behaviour;
  }
}

}  // namespace
}  // namespace farplug
