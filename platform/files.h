// Game file names on a POSIX file system.
#pragma once

#include <string>

namespace plat {

// ".\REPLAY\KV001.REP" -> "replay/kv001.rep" when that is how it is on disc.
std::string ResolvePath(const char* gameName);

}  // namespace plat
