// Files written whole or not at all. Every file the game writes goes to a
// temporary file of its own in the target's folder: an unnamed one where the
// file system makes them (O_TMPFILE), else one under a name no one can guess
// ("rank.dat.3f9a0c61d2e4.tmp" for "rank.dat"), made only where nothing
// stands under it. The bytes are flushed to the disc and the file is then
// put under the target's name, so a save that fails part-way (a full disc, a
// write error) or is cut short (the program killed) leaves the old file as it
// was, and no file left by anyone in the folder can stop a save. A failed
// save leaves nothing behind; a named temporary file that one cut short left
// is removed by the next save of that file.
//
// More than one copy of the game may save in the same folder at once (two
// sessions, two machines over one home folder). A save holds an advisory
// lock (flock) on its temporary file from its making to its commit, and the
// next save removes only the temporary files no one holds: never one that
// another copy is writing. Where the file system keeps no such locks, no
// temporary file can be told from a live one, and none is removed there.
//
// A save never goes through a symbolic link: not through a folder on the way
// (see OpenFolder in platform/files.h), nor through the target itself, which
// is refused when it is a link (ELOOP). Nor does it replace anything else
// that is no regular file (a folder, a FIFO, a device, a socket).
//
//   plat::AtomicFile file;
//   if (file.Open("setting.dat")) {
//     std::fwrite(bytes, sizeof bytes, 1, file.Stream());
//     file.Commit();   // false: nothing changed on disc
//   }
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace plat {

class AtomicFile {
 public:
  // What the commit does with a file that stands under the target's name.
  enum class Target {
    kReplace,  // it is replaced (a link is refused at Open)
    kNewFile,  // it stays: the commit never replaces anything, on any file system
  };

  explicit AtomicFile(Target target = Target::kReplace) : kind_(target) {}
  ~AtomicFile();  // a file never committed is abandoned
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file for the file of that game name (its folder
  // must exist), after removing the temporary files that earlier saves of it
  // left when they were cut short (the user's own regular files under its
  // temporary names that no save holds locked; one is opened to be locked
  // only when it is such a file, never through a link). False, with errno
  // saying why, when it cannot be created: ELOOP when a folder on the way to
  // it or, for a file to replace, the file itself is a symbolic link, which a
  // save never follows; EISDIR for a file to replace that is a folder and
  // EEXIST for one that is a FIFO, a device or a socket (see RefusedKind).
  // The file goes under its name exactly as given, never over a case variant
  // of it (ResolveSavePath).
  bool Open(const char* gameName);
  bool IsOpen() const { return stream_ != nullptr; }
  // Where the bytes go: an unbuffered stream, so a failed write shows in the
  // fwrite that made it, with errno saying why. Null while not open.
  std::FILE* Stream() const { return stream_; }
  // Flushes the bytes to the disc and puts the file under the target's name.
  // A new file goes where nothing stands by a rename that does not replace,
  // else by a link, else, on a file system that has neither, by a rename
  // made once the name is found free, with the folder locked (flock) from
  // the look to the rename so that no other copy of the game takes the name
  // in between (without that lock where the file system keeps none on
  // folders). All its bytes are on the disc before it takes the name, so a
  // save cut short at any moment leaves under that name nothing or the whole
  // file, and at most its temporary file. A file to replace is refused as
  // at Open when it has become a link or anything else that is no regular
  // file. False, with the temporary file removed, the target untouched and
  // errno saying why (the first failure), when any write failed or any of
  // these steps does; the file is then closed. A new file whose name is taken is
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
  // What stands under the target's name when the last Open or Commit would
  // not replace it for being no regular file nor link ("a folder", "a FIFO",
  // "a device", "a socket"); null otherwise.
  const char* RefusedKind() const { return refused_; }

 private:
  struct Sink;
  bool OpenTemporary(const std::string& folderPath);
  // Whether a file of that mode may be replaced; else false with errno and
  // refused_ as Open says.
  bool MayReplace(mode_t mode);
  void RemoveLeftTemporaries();
  bool PutInPlace();
  bool RenameOntoFreeName();
  void CloseFolder();
  Target kind_;
  std::FILE* stream_ = nullptr;
  Sink* sink_ = nullptr;
  int folder_ = -1;                 // the folder the file goes in, while open
  std::string target_, temporary_;  // their names in that folder; no temporary name for an unnamed file
  std::string unmade_;
  const char* refused_ = nullptr;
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
// Test seam: true makes every atomic file meet the folder as on a file system
// with neither hard links nor a rename that does not replace (some FUSE and
// network mounts, FAT): named temporary files only, such a rename refused
// with EINVAL and every link with EPERM, as those file systems refuse them.
// False (the default) lets the file system answer.
void SetWithoutLinks(bool without);

}  // namespace plat
