// A settings store in memory for native tests of the programs' reading and writing rules: values
// of any type and size, a key that is missing or cannot be written, values whose bytes cannot be
// read or that cannot be stored, and a log of every read and write.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/core/SettingsKey.h"

namespace common {

class FakeSettingsStore : public SettingsStore {
 public:
  struct Value {
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    bool bytesUnreadable = false;  // its type and size read, its bytes do not
  };

  bool keyExists = true;
  bool writable = true;
  std::map<std::string, Value> values;
  std::set<std::string> refused;  // names whose writes the store refuses
  std::vector<std::pair<std::string, uint32_t>> reads;  // name and capacity of every read
  std::vector<std::string> writes;  // names of every write, refused ones too

  std::unique_ptr<SettingsKey> OpenForReading() override {
    return keyExists ? std::make_unique<Key>(*this) : nullptr;
  }
  std::unique_ptr<SettingsKey> OpenForWriting() override {
    if (!writable) return nullptr;
    keyExists = true;
    return std::make_unique<Key>(*this);
  }

  void SetNumber(const std::string& name, uint32_t number) {
    values[name] = {kValueNumber, Bytes(number)};
  }
  void SetText(const std::string& name, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    values[name] = {kValueText, bytes};
  }
  void SetBytes(const std::string& name, uint32_t type, std::vector<uint8_t> bytes) {
    values[name] = {type, std::move(bytes)};
  }
  // The stored number: a 4-byte number value, else nothing.
  std::optional<uint32_t> Number(const std::string& name) const {
    const auto found = values.find(name);
    if (found == values.end() || found->second.type != kValueNumber ||
        found->second.bytes.size() != 4) {
      return std::nullopt;
    }
    return LittleEndian32(found->second.bytes.data());
  }
  // Names of the reads that asked for bytes (capacity > 0) or only for type and size.
  std::vector<std::string> ByteReads() const { return ReadNames(true); }
  std::vector<std::string> SizeReads() const { return ReadNames(false); }

 private:
  static std::vector<uint8_t> Bytes(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  }

  std::vector<std::string> ReadNames(bool bytes) const {
    std::vector<std::string> names;
    for (const auto& [name, capacity] : reads) {
      if ((capacity > 0) == bytes) names.push_back(name);
    }
    return names;
  }

  class Key final : public SettingsKey {
   public:
    explicit Key(FakeSettingsStore& store) : store_(store) {}
    std::optional<StoredValue> Read(const char* name, uint32_t capacity) override {
      store_.reads.emplace_back(name, capacity);
      const auto found = store_.values.find(name);
      if (found == store_.values.end()) return std::nullopt;
      const Value& v = found->second;
      if (capacity > 0 && v.bytesUnreadable) return std::nullopt;
      StoredValue stored;
      stored.type = v.type;
      stored.size = static_cast<uint32_t>(v.bytes.size());
      // As the registry: bytes only when they fit, a larger value gives its size alone.
      if (capacity > 0 && v.bytes.size() <= capacity) stored.bytes = v.bytes;
      return stored;
    }
    bool WriteNumber(const char* name, uint32_t value) override {
      store_.writes.push_back(name);
      if (store_.refused.count(name)) return false;
      store_.SetNumber(name, value);
      return true;
    }
    bool WriteText(const char* name, const std::string& text) override {
      store_.writes.push_back(name);
      if (store_.refused.count(name)) return false;
      store_.SetText(name, text);
      return true;
    }

   private:
    FakeSettingsStore& store_;
  };
};

}  // namespace common
