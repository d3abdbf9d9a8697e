// readClientSettings' two-step read, the defaults, the port text and the stores, on a fake key.
#include "farpad/core/ClientSettings.h"

#include "common/tests/FakeSettingsStore.h"

#include <gtest/gtest.h>

#include <ostream>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace farpad {
namespace {

// The key in memory: values of any type and size, reads and writes logged.
struct FakeStore : common::FakeSettingsStore {
  // The base setter takes an unsigned number, so the cast keeps the bit pattern: -20 goes in as
  // 0xFFFFFFEC and Number below gives back -20.
  void SetNumber(const std::string& name, int32_t value) {
    FakeSettingsStore::SetNumber(name, static_cast<uint32_t>(value));
  }
  // Bytes whatever their type: farpad does not look at it.
  void SetBytes(const std::string& name, std::vector<uint8_t> bytes) {
    FakeSettingsStore::SetBytes(name, common::kValueBinary, std::move(bytes));
  }
  // Reads the stored bits back as a signed number, so 0xFFFFFFFF comes out as -1. Gives nullopt
  // when no value has that name.
  std::optional<int32_t> Number(const std::string& name) const {
    const std::optional<uint32_t> number = FakeSettingsStore::Number(name);
    if (!number) return std::nullopt;
    return static_cast<int32_t>(*number);
  }
};

// Fields made different from every default, to see which ones a read keeps.
ClientSettings Changed() {
  // Each field differs both from its default and from anything a case stores. A field still at
  // "before", 1, 7, 11 or 12 after a read was kept; one at "localhost", 8000 or 0 was set back to
  // its default.
  ClientSettings settings;
  settings.host = "before";
  settings.portNumber = 1;
  settings.mouseWheelMode = 7;
  settings.vertPosition = 11;
  settings.horizPosition = 12;
  return settings;
}

// These are the values a failed read falls back to, as the cases further down expect.
TEST(ClientSettings, StartValues) {
  ClientSettings settings;
  EXPECT_EQ(settings.host, "localhost");
  EXPECT_EQ(settings.portNumber, 8000);
  EXPECT_EQ(settings.protocolSequence, "ncacn_ip_tcp");
  EXPECT_EQ(settings.mouseWheelMode, 0);
  EXPECT_EQ(settings.vertPosition, 0);
  EXPECT_EQ(settings.horizPosition, 0);
  EXPECT_TRUE(settings.pickedFile.empty());
  EXPECT_TRUE(settings.fileListText.empty());
}

// With no key, readClientSettings changes nothing: every field keeps its value from Changed.
TEST(ClientSettings, MissingKeyKeepsEveryField) {
  FakeStore store;
  store.keyExists = false;
  ClientSettings settings = Changed();
  readClientSettings(store, settings);
  EXPECT_EQ(settings.host, "before");
  EXPECT_EQ(settings.portNumber, 1);
  EXPECT_EQ(settings.mouseWheelMode, 7);
  EXPECT_EQ(settings.vertPosition, 11);
  EXPECT_EQ(settings.horizPosition, 12);
}

// A negative position such as -20 makes the trip through the unsigned store unchanged.
TEST(ClientSettings, ReadsEveryStoredValue) {
  FakeStore store;
  store.SetText("Host", "player.lan");
  store.SetNumber("Port Number", 8001);
  store.SetNumber("MouseWheelMode", 2);
  store.SetNumber("VertPosition", -20);
  store.SetNumber("HorizPosition", 300);
  ClientSettings settings;
  readClientSettings(store, settings);
  EXPECT_EQ(settings.host, "player.lan");
  EXPECT_EQ(settings.portNumber, 8001);
  EXPECT_EQ(settings.mouseWheelMode, 2);
  EXPECT_EQ(settings.vertPosition, -20);
  EXPECT_EQ(settings.horizPosition, 300);
}

// The byte reads log only "Host": a value missing at the first step is never read for its bytes,
// and its field is left as it was.
TEST(ClientSettings, MissingValueKeepsItsFieldAndIsNotRead) {
  FakeStore store;
  store.SetText("Host", "player.lan");
  ClientSettings settings = Changed();
  readClientSettings(store, settings);
  EXPECT_EQ(settings.host, "player.lan");
  EXPECT_EQ(settings.portNumber, 1);
  EXPECT_EQ(settings.mouseWheelMode, 7);
  EXPECT_EQ(store.ByteReads(), std::vector<std::string>{"Host"});
}

// Here the first step finds each value but reading its bytes fails. Each field then takes its
// default instead of keeping its Changed value, unlike a missing value.
TEST(ClientSettings, FailedSecondReadGivesTheDefault) {
  FakeStore store;
  for (const char* name : {"Host", "Port Number", "MouseWheelMode", "VertPosition", "HorizPosition"}) {
    store.SetNumber(name, 5);
    store.values[name].bytesUnreadable = true;
  }
  ClientSettings settings = Changed();
  readClientSettings(store, settings);
  EXPECT_EQ(settings.host, "localhost");
  EXPECT_EQ(settings.portNumber, 8000);
  EXPECT_EQ(settings.mouseWheelMode, 0);
  EXPECT_EQ(settings.vertPosition, 0);
  EXPECT_EQ(settings.horizPosition, 0);
}

struct HostCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::string expected;
};

// Test names and failure messages show the case by its name.
void PrintTo(const HostCase& value, std::ostream* out) { *out << value.name; }

class HostValue : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostValue, FitsItsFieldOrTakesTheDefault) {
  FakeStore store;
  store.SetBytes("Host", GetParam().bytes);
  ClientSettings settings = Changed();
  readClientSettings(store, settings);
  EXPECT_EQ(settings.host, GetParam().expected);
}

// Text("box") gives the four bytes 'b', 'o', 'x', 0. With zero false, the terminating 0 is left
// off.
std::vector<uint8_t> Text(const std::string& text, bool zero = true) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  if (zero) bytes.push_back(0);
  return bytes;
}

// The host takes at most 128 bytes with its zero. 127 letters plus a zero fit, but 128 letters,
// with or without a zero, give the default. Text ends at the first zero, so "ab\0cd" reads as
// "ab". Empty or zero-length bytes give an empty host rather than the default, and any bytes at
// all, such as a number's four, are taken as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostValue,
    ::testing::Values(
        HostCase{"Empty", Text(""), ""},
        HostCase{"NoBytes", {}, ""},
        HostCase{"Longest", Text(std::string(127, 'h')), std::string(127, 'h')},
        HostCase{"OneTooLong", Text(std::string(128, 'h')), "localhost"},
        HostCase{"FarTooLong", Text(std::string(5000, 'h')), "localhost"},
        HostCase{"WithoutZero", Text("box", false), "box"},
        HostCase{"FullFieldWithoutZero", Text(std::string(128, 'h'), false), "localhost"},
        HostCase{"StopsAtFirstZero", Text(std::string("ab\0cd", 5)), "ab"},
        HostCase{"NumberBytes", {'a', 'b', 'c', 'd'}, "abcd"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NumberCase {
  const char* name;
  std::vector<uint8_t> bytes;
  int32_t expected;
};

// Test names and failure messages show the case by its name.
void PrintTo(const NumberCase& value, std::ostream* out) { *out << value.name; }

class NumberValue : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberValue, ExactlyFourBytesOrTheDefault) {
  FakeStore store;
  store.SetBytes("Port Number", GetParam().bytes);
  ClientSettings settings = Changed();
  readClientSettings(store, settings);
  EXPECT_EQ(settings.portNumber, GetParam().expected);
}

// Only exactly four bytes count, read little-endian: 0x41 + 0x1f * 256 = 8001, and four 0xff bytes
// give -1. Lengths of 0, 2, 5 or 8 give the default 8000, not Changed's 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberValue,
    ::testing::Values(NumberCase{"Four", {0x41, 0x1f, 0, 0}, 8001},
                      NumberCase{"Negative", {0xff, 0xff, 0xff, 0xff}, -1},
                      NumberCase{"Empty", {}, 8000},
                      NumberCase{"Two", {0x41, 0x1f}, 8000},
                      NumberCase{"EightAsAQuadWord", {0x41, 0x1f, 0, 0, 0, 0, 0, 0}, 8000},
                      NumberCase{"TextOfFive", {'8', '0', '0', '1', 0}, 8000}),
    [](const auto& info) { return std::string(info.param.name); });

// The most negative number comes out whole, as eleven characters.
TEST(ClientSettings, PortTextIsDecimalWithItsSign) {
  EXPECT_EQ(MakePortText(8000), "8000");
  EXPECT_EQ(MakePortText(0), "0");
  EXPECT_EQ(MakePortText(-5), "-5");
  EXPECT_EQ(MakePortText(INT32_MIN), "-2147483648");
}

// Writes happen even though the key did not exist beforehand. The host is stored as text with its
// terminating zero, and readClientSettings reads it back unchanged.
TEST(ClientSettings, ConnectionSettingsAreStoredInOrder) {
  FakeStore store;
  store.keyExists = false;
  ClientSettings settings;
  settings.host = "Box";
  settings.portNumber = 8001;
  settings.mouseWheelMode = -1;
  storeConnectionSettings(store, settings);
  EXPECT_EQ(store.writes, (std::vector<std::string>{"Port Number", "Host", "MouseWheelMode"}));
  EXPECT_EQ(store.Number("Port Number"), 8001);
  EXPECT_EQ(store.values["Host"].bytes, Text("Box"));
  EXPECT_EQ(store.values["Host"].type, common::kValueText);
  EXPECT_EQ(store.Number("MouseWheelMode"), -1);
  ClientSettings back;
  readClientSettings(store, back);
  EXPECT_EQ(back.host, "Box");
}

// The first argument is the vertical position and the second the horizontal, and they are written
// in that order.
TEST(ClientSettings, WindowPositionIsStoredTopThenLeft) {
  FakeStore store;
  storeWindowPosition(store, 40, -7);
  EXPECT_EQ(store.writes, (std::vector<std::string>{"VertPosition", "HorizPosition"}));
  EXPECT_EQ(store.Number("VertPosition"), 40);
  EXPECT_EQ(store.Number("HorizPosition"), -7);
}

// With an unwritable store, both calls return without recording a single write.
TEST(ClientSettings, UnwritableStoreIsSilent) {
  FakeStore store;
  store.writable = false;
  storeWindowPosition(store, 1, 2);
  storeConnectionSettings(store, ClientSettings{});
  EXPECT_TRUE(store.writes.empty());
}

}  // namespace
}  // namespace farpad
