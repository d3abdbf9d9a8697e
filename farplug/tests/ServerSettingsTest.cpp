// Settings rules: what a stored value reads as, the write order, the endpoint text and dialog 101.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "farplug/core/ServerSettings.h"

namespace farplug {
namespace {

StoredValue Dword(uint32_t number) {
  StoredValue v;
  v.type = kValueTypeDword;
  v.size = 4;
  for (int i = 0; i < 4; ++i) v.data[i] = static_cast<uint8_t>(number >> (8 * i));
  return v;
}

StoredValue Other(uint32_t type, uint32_t size, uint32_t bytes = 0) {
  StoredValue v = Dword(bytes);
  v.type = type;
  v.size = size;
  return v;
}

class FakeKey : public SettingsKey {
 public:
  std::map<std::string, StoredValue> values;
  std::vector<std::string> writes;  // "name=value" in call order
  std::string refused;              // a value name the registry will not store

  std::optional<StoredValue> Read(const char* name) override {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  bool WriteNumber(const char* name, uint32_t value) override {
    writes.push_back(std::string(name) + "=" + std::to_string(value));
    return refused != name;
  }
};

struct ReadCase {
  const char* behaviour;
  std::map<std::string, StoredValue> values;
  uint32_t enabled, portNumber;
};

TEST(ReadSettings, TakesOnlyFourByteDwordsAndKeepsTheDefaultsOtherwise) {
  const ReadCase cases[] = {
      {"empty key", {}, 1, 8000},
      {"both stored", {{"Enabled", Dword(0)}, {"Port Number", Dword(9001)}}, 0, 9001},
      {"enabled 2 is kept as read", {{"Enabled", Dword(2)}}, 2, 8000},
      {"port beyond 16 bits is kept as read", {{"Port Number", Dword(0xFFFFFFFF)}}, 1, 0xFFFFFFFF},
      {"text value", {{"Enabled", Other(1, 4, 0x00003030)}}, 1, 8000},
      {"binary value", {{"Port Number", Other(3, 4, 9002)}}, 1, 8000},
      {"dword of the wrong size", {{"Port Number", Other(kValueTypeDword, 8, 9003)}}, 1, 8000},
      {"short dword", {{"Enabled", Other(kValueTypeDword, 2, 0)}}, 1, 8000},
      {"64-bit value", {{"Port Number", Other(11, 8, 9004)}}, 1, 8000},
  };
  for (const ReadCase& c : cases) {
    FakeKey key;
    key.values = c.values;
    ServerSettings settings;
    ReadSettings(&key, settings);
    EXPECT_EQ(settings.enabled, c.enabled) << c.behaviour;
    EXPECT_EQ(settings.portNumber, c.portNumber) << c.behaviour;
  }
}

TEST(ReadSettings, MissingKeyLeavesTheInitialValues) {
  ServerSettings settings;
  ReadSettings(nullptr, settings);
  EXPECT_EQ(settings.enabled, 1u);
  EXPECT_EQ(settings.portNumber, 8000u);
}

TEST(WriteSettings, WritesEnabledOnlyAfterThePortWasStored) {
  const ServerSettings settings{2, 8123};
  FakeKey stored;
  WriteSettings(stored, settings);
  EXPECT_EQ(stored.writes, (std::vector<std::string>{"Port Number=8123", "Enabled=2"}));

  FakeKey refusing;
  refusing.refused = kPortNumberValue;
  WriteSettings(refusing, settings);
  EXPECT_EQ(refusing.writes, (std::vector<std::string>{"Port Number=8123"}));
}

TEST(EndpointText, IsTheSignedDecimalOfThePort) {
  const std::pair<uint32_t, const char*> cases[] = {
      {8000, "8000"}, {0, "0"}, {65535, "65535"}, {70000, "70000"}, {0xFFFFFFFF, "-1"},
      {0x80000000, "-2147483648"}};
  for (auto [port, text] : cases) EXPECT_EQ(EndpointText(port), text) << port;
}

TEST(ParsePortText, ReadsUnsignedDecimalsThatFitThirtyTwoBits) {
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
  EXPECT_EQ(ViewOfSettings({1, 4294967295u}).portText, "4294967295");
}

struct ApplyCase {
  const char* behaviour;
  ServerSettings before;
  ConfigDialogView shown;
  ServerSettings after;
};

TEST(ConfigDialog, OkAndApplyStoreOneOrZeroAndOnlyAReadablePort) {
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
