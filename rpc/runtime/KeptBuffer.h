// Buffers a connection keeps from call to call. Under Wine a 32 KB block taken and freed each
// call made the heap commit and decommit its top every call; one huge reply is not kept, so it
// does not pin its memory for the connection's life.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rpc {

inline constexpr size_t kKeptBufferCapacity = size_t{1} << 20;

inline void ReleaseIfLarge(std::vector<uint8_t>& buffer) {
  if (buffer.capacity() > kKeptBufferCapacity) std::vector<uint8_t>().swap(buffer);
}

}  // namespace rpc
