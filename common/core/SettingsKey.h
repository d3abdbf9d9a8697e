// One settings key, as every program that keeps its settings in the registry sees it: opened for
// reading or for writing, values read as their type and bytes, numbers and texts written.
// Each program keeps its own reading rules (sizes, types, defaults, order, error texts) on top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace common {

// Stored value types, with the registry's numbers.
inline constexpr uint32_t kValueText = 1;    // REG_SZ: 8-bit text and its terminating zero
inline constexpr uint32_t kValueBinary = 3;  // REG_BINARY
inline constexpr uint32_t kValueNumber = 4;  // REG_DWORD: 32 bits, little-endian

// A stored value as the key hands it over.
struct StoredValue {
  uint32_t type = 0;
  uint32_t size = 0;           // the value's full size in bytes
  std::vector<uint8_t> bytes;  // all `size` bytes when they fitted the read's capacity, else none

  bool Complete() const { return bytes.size() == size; }
};

// The 32-bit number of four little-endian bytes.
inline uint32_t LittleEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// An open key; closed when the object goes.
class SettingsKey {
 public:
  virtual ~SettingsKey() = default;
  // The value's type and size, and its bytes when they fit `capacity` (0 asks for the type and
  // size alone); nothing when the value is missing or cannot be queried.
  virtual std::optional<StoredValue> Read(const char* name, uint32_t capacity) = 0;
  // A 32-bit number (kValueNumber); false when it was not stored.
  virtual bool WriteNumber(const char* name, uint32_t value) = 0;
  // A text with its terminating zero (kValueText); false when it was not stored.
  virtual bool WriteText(const char* name, const std::string& text) = 0;
};

// Where a program's key lives.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The key, when it exists; it is not created.
  virtual std::unique_ptr<SettingsKey> OpenForReading() = 0;
  // The key, created when missing; nothing when it can be neither opened nor created.
  virtual std::unique_ptr<SettingsKey> OpenForWriting() = 0;
};

}  // namespace common
