// Files written whole or not at all. Every file the game writes goes to a
// temporary file of its own in the target's folder: an unnamed one where the
// file system makes them (O_TMPFILE), else one under a name no one can guess
// ("rank.dat.3f9a0c61d2e4.tmp" for "rank.dat"), made only where nothing
// stands under it. The bytes are flushed to the disc and the file is then
// put under the target's name, so a save that fails part-way (a full disc, a
// write error) or is cut short (the program killed) leaves the old file as it
// was, and no file left by anyone in the folder can stop a save. A failed
// save leaves nothing behind; one cut short leaves nothing of an unnamed
// temporary file.
//
// A save never goes through a symbolic link: not through a folder on the way
// (see OpenFolder in platform/files.h), nor through the target itself, which
// is refused when it is a link (ELOOP).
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
  // What the commit does with a file that stands under the target's name.
  enum class Target {
    kReplace,  // it is replaced (a link is refused at Open)
    kNewFile,  // it stays: the commit never replaces anything
  };

  explicit AtomicFile(Target target = Target::kReplace) : kind_(target) {}
  ~AtomicFile();  // a file never committed is abandoned
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file for the file of that game name (its folder
  // must exist). False, with errno saying why, when it cannot be created:
  // ELOOP when a folder on the way to it or, for a file to replace, the file
  // itself is a symbolic link, which a save never follows.
  bool Open(const char* gameName);
  bool IsOpen() const { return stream_ != nullptr; }
  // Where the bytes go: an unbuffered stream, so a failed write shows in the
  // fwrite that made it, with errno saying why. Null while not open.
  std::FILE* Stream() const { return stream_; }
  // Flushes the bytes to the disc and puts the file under the target's name.
  // False, with the temporary file removed, the target untouched and errno
  // saying why (the first failure), when any write failed or any of these
  // steps does; the file is then closed. A new file whose name is taken is
  // the one exception: false with EEXIST and the file kept open, to be
  // committed under another name (Retarget) or abandoned.
  bool Commit();
  // Points an open file at another name in the same folder (only the last
  // part of the game name is taken).
  void Retarget(const char* gameName);
  // Closes and removes the temporary file; the target stays as it was, and
  // errno as it is.
  void Abandon();
  // The path on disc of the named temporary file that the last Open could
  // not make; empty when it made one, or failed before or without a name.
  const std::string& UnmadeTemporary() const { return unmade_; }

 private:
  struct Sink;
  bool OpenTemporary(const std::string& folderPath);
  bool PutInPlace();
  void CloseFolder();
  Target kind_;
  std::FILE* stream_ = nullptr;
  Sink* sink_ = nullptr;
  int folder_ = -1;                 // the folder the file goes in, while open
  std::string target_, temporary_;  // their names in that folder; no temporary name for an unnamed file
  std::string unmade_;
};

// The whole file in one go through an AtomicFile: true when it was written,
// else false with errno saying why.
bool WriteFileAtomically(const char* gameName, const void* data, size_t size);

// Test seam: called before every write to an atomic file with the number of
// that write since the hook was set (from 1) and its size; when it returns
// false the write fails as on a full disc. Null (the default) lets every write
// through.
using AtomicWriteHook = bool (*)(int writeNumber, size_t size);
void SetAtomicWriteHook(AtomicWriteHook hook);
// Test seam: true makes every atomic file take a named temporary file, as on
// a file system without unnamed ones; false (the default) lets it choose.
void SetNamedTemporariesOnly(bool named);

}  // namespace plat
