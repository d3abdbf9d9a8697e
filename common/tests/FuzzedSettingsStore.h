// A settings store filled from a fuzzer's bytes: whether the key exists, and for each value
// name whether it is there, its type, its size and bytes, and whether its bytes can be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "common/tests/FakeSettingsStore.h"

namespace common {

// Reads the input in turn: one byte for the key (its lowest bit: the key exists), then for each
// name a flag byte (bit 0: the value is there, bit 1: its bytes cannot be read, bits 2-3: its
// type, of text, binary, number and a type of no meaning), a size byte (bit 7 multiplies the rest
// by 4, so that texts longer than a field come up) and that many bytes, as far as the input goes.
inline void FillStore(FakeSettingsStore& store, std::initializer_list<const char*> names,
                      const uint8_t*& data, size_t& size) {
  auto next = [&](uint8_t& byte) {
    if (size == 0) return false;
    byte = *data++;
    --size;
    return true;
  };
  uint8_t key = 1;
  next(key);
  store.keyExists = (key & 1) != 0;
  for (const char* name : names) {
    uint8_t flags = 0, length = 0;
    if (!next(flags) || !next(length)) return;
    if (!(flags & 1)) continue;
    static constexpr uint32_t kTypes[] = {kValueText, kValueBinary, kValueNumber, 7};
    FakeSettingsStore::Value value;
    value.type = kTypes[(flags >> 2) & 3];
    value.bytesUnreadable = (flags & 2) != 0;
    const size_t count = (length & 0x7F) * ((length & 0x80) ? 4u : 1u);
    for (size_t i = 0; i < count && size > 0; ++i) {
      value.bytes.push_back(*data++);
      --size;
    }
    store.values[name] = value;
  }
}

}  // namespace common
