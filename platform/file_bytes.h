// Reading a whole file by its game name.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// The bytes of the file the game name resolves to; false when it cannot be
// read whole.
bool ReadFileBytes(const char* gameName, std::vector<uint8_t>* bytes);

}  // namespace plat
