// Game file names on a POSIX file system. The game names its files with back
// slashes and without regard to case (".\REPLAY\KV001.REP"); the resolver
// turns such a name into a path relative to the working directory, matching
// every component that exists whatever its case and keeping the given case for
// the components that do not exist yet.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace plat {

// ".\REPLAY\KV001.REP" -> "replay/kv001.rep" when that is how it is on disc.
std::string ResolvePath(const char* gameName);

// The file names (no directory part) in the folder of the pattern that match
// its last component ("*" and "?", without regard to case), sorted without
// regard to case. Only regular files are listed.
std::vector<std::string> ListFiles(const char* gamePattern);

// A name that comes from a data file, with every directory part and any
// "." or ".." removed: "..\..\tex\a.bmp" -> "a.bmp", "C:/x/.." -> "".
std::string StripDirectories(const char* name);

// Opens an existing file for binary reading; null when it cannot be opened.
std::FILE* OpenFileForRead(const char* gameName);
// Files are written through platform/files_atomic.h, never in place.
bool RemoveFile(const char* gameName);
bool FileExists(const char* gameName);

}  // namespace plat
