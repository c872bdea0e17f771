// Little-endian words in the byte buffers the writers build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace content {

// Writes v at `at` (which must leave room for 4 bytes).
inline void PutLe32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace content
