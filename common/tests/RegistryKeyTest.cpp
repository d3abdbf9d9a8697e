// The registry behind the settings-key interface, in the machine's own registry: values read as
// their type and bytes, the larger ones as their size alone, keys opened, created and written.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "common/win32/RegistryKey.h"

namespace {

// A key under HKEY_CURRENT_USER used only by these tests; SetUp and TearDown delete it so every
// test starts and ends without it.
constexpr char kKey[] = "Software\\WinampAddOnsTests\\RegistryKey";

class RegistryKeyTest : public ::testing::Test {
 protected:
  // SHDeleteKeyA removes the key with all its subkeys and values; its failure on a missing key is
  // ignored.
  void SetUp() override { SHDeleteKeyA(HKEY_CURRENT_USER, kKey); }
  void TearDown() override { SHDeleteKeyA(HKEY_CURRENT_USER, kKey); }

  // Writes straight through the registry API, so reads are checked against bytes the interface
  // under test did not write; the ASSERT returns only from this helper.
  static void Store(const char* name, DWORD type, const std::vector<uint8_t>& bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
  }

  win32::RegistryStore store_{HKEY_CURRENT_USER, kKey};
};

// Reading must not create the key, checked by opening it directly afterwards.
TEST_F(RegistryKeyTest, AMissingKeyDoesNotOpenForReadingAndIsNotCreated) {
  EXPECT_EQ(store_.OpenForReading(), nullptr);
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(RegistryKeyTest, ValuesReadAsTheirTypeSizeAndBytesWhenTheyFit) {
  // The number 0x1F40, in little-endian order.
  Store("number", REG_DWORD, {0x40, 0x1F, 0, 0});
  Store("text", REG_SZ, {'h', 'o', 's', 't', 0});
  // 300 bytes, more than any capacity in the table.
  Store("long", REG_BINARY, std::vector<uint8_t>(300, 'x'));
  Store("empty", REG_BINARY, {});
  const auto key = store_.OpenForReading();
  ASSERT_NE(key, nullptr);
  // Each case: a read's name and capacity, and the type, size and bytes expected; bytes are empty
  // when the capacity is 0 or smaller than the size, e.g. "text" is 5 bytes with its zero, so
  // capacity 4 gives size 5 and no bytes.
  const struct {
    const char* name;
    uint32_t capacity;
    uint32_t type, size;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"number", 4, common::kValueNumber, 4, {0x40, 0x1F, 0, 0}},
      {"number", 0, common::kValueNumber, 4, {}},
      {"number", 128, common::kValueNumber, 4, {0x40, 0x1F, 0, 0}},
      {"text", 4, common::kValueText, 5, {}},
      {"text", 128, common::kValueText, 5, {'h', 'o', 's', 't', 0}},
      {"long", 4, common::kValueBinary, 300, {}},
      {"empty", 4, common::kValueBinary, 0, {}},
  };
  for (const auto& c : cases) {
    const std::optional<common::StoredValue> value = key->Read(c.name, c.capacity);
    ASSERT_TRUE(value) << c.name << " " << c.capacity;
    EXPECT_EQ(value->type, c.type) << c.name << " " << c.capacity;
    EXPECT_EQ(value->size, c.size) << c.name << " " << c.capacity;
    EXPECT_EQ(value->bytes, c.bytes) << c.name << " " << c.capacity;
  }
  // A missing value gives nothing, whether bytes are asked for or not.
  EXPECT_FALSE(key->Read("missing", 4));
  EXPECT_FALSE(key->Read("missing", 0));
}

TEST_F(RegistryKeyTest, WritingCreatesTheKeyWithItsClassAndStoresNumbersAndTexts) {
  // The third argument is the class given to the key when it is created; the copy below must keep
  // it, as the class check shows.
  const win32::RegistryStore withClass(HKEY_CURRENT_USER, kKey, "Application Data");
  win32::RegistryStore store = withClass;
  {
    const auto key = store.OpenForWriting();
    ASSERT_NE(key, nullptr);
    // 0xFFFFFFFF checks that all 32 bits come back.
    EXPECT_TRUE(key->WriteNumber("number", 0xFFFFFFFF));
    EXPECT_TRUE(key->WriteText("text", "player.lan"));
    // An empty text still stores its terminating zero: a REG_SZ of 1 byte.
    EXPECT_TRUE(key->WriteText("empty", ""));
  }
  // Read back through the API, after the interface's key was closed at the end of the block.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  char keyClass[64] = {};
  DWORD classSize = sizeof keyClass;
  EXPECT_EQ(RegQueryInfoKeyA(key, keyClass, &classSize, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_STREQ(keyClass, "Application Data");
  const struct {
    const char* name;
    DWORD type;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"number", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"text", REG_SZ, {'p', 'l', 'a', 'y', 'e', 'r', '.', 'l', 'a', 'n', 0}},
      {"empty", REG_SZ, {0}},
  };
  for (const auto& c : cases) {
    // 64 bytes hold each value; size then cuts the buffer to what was returned.
    std::vector<uint8_t> bytes(64);
    DWORD type = 0, size = static_cast<DWORD>(bytes.size());
    ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, bytes.data(), &size), ERROR_SUCCESS);
    bytes.resize(size);
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(bytes, c.bytes) << c.name;
  }
  RegCloseKey(key);

  // An existing key opens for writing as it is, and reads back what was written.
  const auto again = store.OpenForWriting();
  // Opening an existing key for writing leaves its values, so the number reads back as its four
  // bytes.
  ASSERT_NE(again, nullptr);
  const auto read = store.OpenForReading();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Read("number", 4)->bytes, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
