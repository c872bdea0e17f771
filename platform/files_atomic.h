// Files written whole or not at all. Every file the game writes goes to a
// temporary file beside it ("rank.dat.tmp" for "rank.dat"), is flushed to the
// disc and then renamed over the old file, so a save that fails part-way
// (a full disc, a write error) or is cut short (the program killed) leaves the
// old file as it was. A failed save removes its temporary file; one cut short
// leaves it behind, to be replaced by the next save of the same file.
//
//   plat::AtomicFile file;
//   if (file.Open("setting.dat")) {
//     std::fwrite(bytes, sizeof bytes, 1, file.Stream());
//     file.Commit();   // false: nothing changed on disc
//   }
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace plat {

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();  // a file never committed is abandoned
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file for the file of that game name (its folder
  // must exist). False, with errno saying why, when it cannot be created:
  // ELOOP when a folder on the way to it is a symbolic link, which a save
  // never follows (see OpenFolder in platform/files.h).
  bool Open(const char* gameName);
  bool IsOpen() const { return stream_ != nullptr; }
  // Where the bytes go: an unbuffered stream, so a failed write shows in the
  // fwrite that made it, with errno saying why. Null while not open.
  std::FILE* Stream() const { return stream_; }
  // Flushes the bytes to the disc and renames the temporary file over the
  // target. False, with the temporary file removed, the target untouched and
  // errno saying why (the first failure), when any write failed or any of
  // these steps does. The file is closed either way.
  bool Commit();
  // Closes and removes the temporary file; the target stays as it was, and
  // errno as it is.
  void Abandon();

 private:
  struct Sink;
  void CloseFolder();
  std::FILE* stream_ = nullptr;
  Sink* sink_ = nullptr;
  int folder_ = -1;                 // the folder the file goes in, while open
  std::string target_, temporary_;  // their names in that folder
};

// The whole file in one go through an AtomicFile: true when it was written,
// else false with errno saying why.
bool WriteFileAtomically(const char* gameName, const void* data, size_t size);

// The name of the temporary file for a path on disc.
std::string TemporaryPathFor(const std::string& path);

// Test seam: called before every write to an atomic file with the number of
// that write since the hook was set (from 1) and its size; when it returns
// false the write fails as on a full disc. Null (the default) lets every write
// through.
using AtomicWriteHook = bool (*)(int writeNumber, size_t size);
void SetAtomicWriteHook(AtomicWriteHook hook);

}  // namespace plat
