#include "platform/files_atomic.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/files.h"

namespace plat {

namespace {

AtomicWriteHook gWriteHook = nullptr;
int gWriteNumber = 0;
bool gNamedTemporariesOnly = false;
bool gWithoutLinks = false;
constexpr int kTemporaryNameTries = 16;  // names tried before a named temporary file is given up

// Twelve hex digits from the system's random source, so that no one can make
// a file under the next temporary name before the save does; the clock and
// the process stand in should that source fail (the name is only ever made
// where nothing stands, so it is never unsafe, only guessable).
std::string RandomHexDigits() {
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    static uint64_t counter = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    bits = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
           (static_cast<uint64_t>(getpid()) << 16) ^ (++counter * 0x9E3779B97F4A7C15ull);
  }
  char digits[13];
  std::snprintf(digits, sizeof digits, "%012llx", static_cast<unsigned long long>(bits & 0xFFFFFFFFFFFFull));
  return digits;
}

constexpr size_t kHexDigits = 12;
constexpr char kTemporaryEnd[] = ".tmp";

// What a temporary file's name starts with: the target's, cut short where it
// would make the whole longer than a name may be, and a dot.
std::string TemporaryStem(const std::string& target) {
  constexpr size_t kLongestName = 255;                                          // NAME_MAX of Linux file systems
  constexpr size_t kRoomForDigits = 1 + kHexDigits + sizeof kTemporaryEnd - 1;  // ".3f9a0c61d2e4.tmp"
  return target.substr(0, kLongestName - kRoomForDigits) + ".";
}

std::string TemporaryNameFor(const std::string& target) {
  return TemporaryStem(target) + RandomHexDigits() + kTemporaryEnd;
}

// Whether the name is one TemporaryNameFor gives with that stem.
bool IsTemporaryName(const std::string& name, const std::string& stem) {
  const size_t end = stem.size() + kHexDigits;
  if (name.size() != end + sizeof kTemporaryEnd - 1 || name.compare(0, stem.size(), stem) != 0) return false;
  if (name.compare(end, std::string::npos, kTemporaryEnd) != 0) return false;
  for (size_t i = stem.size(); i < end; ++i) {
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f'))) return false;
  }
  return true;
}

// The rename that never replaces and the link, as the file system makes
// them; under the test seam, refused as by one that has neither.
int RenameWithoutReplacing(int folder, const char* from, const char* to) {
  if (gWithoutLinks) {
    errno = EINVAL;
    return -1;
  }
  return renameat2(folder, from, folder, to, RENAME_NOREPLACE);
}

int Link(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  if (gWithoutLinks) {
    errno = EPERM;
    return -1;
  }
  return linkat(fromFolder, from, toFolder, to, flags);
}

// Errors by which a file system says it makes no hard links.
bool MeansNoLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// Writes the bytes whole to the descriptor, each call counted for the test
// seam; the count written, fewer than asked on a failure with *error saying
// why.
size_t WriteCounted(int fd, const char* data, size_t size, int* error) {
  if (gWriteHook != nullptr && !gWriteHook(++gWriteNumber, size)) {
    *error = ENOSPC;
    return 0;
  }
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

// An unnamed file is given a name through its entry under /proc, which needs
// no privilege (linking its descriptor directly does).
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool CanBeLinked(int fd) {
  struct stat info;
  return lstat(DescriptorPath(fd).c_str(), &info) == 0;
}

// Errors by which a file system or a kernel says it makes no unnamed files.
bool MeansNoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// An advisory lock (flock) on an open file: the save that writes a temporary
// file holds one on it from its making to its commit, and a save that clears
// temporary files away removes only one it could lock, so that no copy of
// the game removes one that another copy is writing.
enum class Lock {
  kHeld,
  kHeldElsewhere,  // by another open of the file: a copy of the game that writes or removes it
  kRefused,        // the file system keeps no such locks (ENOLCK, EOPNOTSUPP, ...)
};

Lock LockAlone(int fd) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? Lock::kHeldElsewhere : Lock::kRefused;
  }
  return Lock::kHeld;
}

// Whether the name in the folder still names the open file (nobody removed
// it, nor put another file under it, since it was opened).
bool StillNamedSo(int folder, const char* name, int fd) {
  struct stat named, opened;
  return fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Makes a file under a temporary name of the target's where nothing stands,
// locked: the descriptor, with the name in *name, else -1 with errno saying
// why (EEXIST when every name tried was taken).
int MakeNamedTemporary(int folder, const std::string& target, std::string* name) {
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    *name = TemporaryNameFor(target);
    const int fd = openat(folder, name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      if (errno != EEXIST) return -1;
      continue;
    }
    // Another copy's save of this file may clear it away between its making
    // and its locking: the name is then given up for a new one. One held by
    // a copy that clears it away is left to that copy, which removes it.
    const Lock lock = LockAlone(fd);
    if (lock == Lock::kRefused || (lock == Lock::kHeld && StillNamedSo(folder, name->c_str(), fd))) return fd;
    close(fd);
    errno = EEXIST;
  }
  return -1;
}

}  // namespace

// The temporary file's descriptor behind the stream.
struct AtomicFile::Sink {
  int fd = -1;
  int error = 0;  // why the first failed write failed; 0 while none has

  // The bytes written; fewer than asked (0 for none) on a failure, never a
  // negative count, which the stream would take for a huge one.
  static ssize_t Write(void* cookie, const char* data, size_t size) {
    Sink* sink = static_cast<Sink*>(cookie);
    int why = 0;
    const size_t done = WriteCounted(sink->fd, data, size, &why);
    if (done < size) {
      sink->Fail(why);
      errno = why;
    }
    return static_cast<ssize_t>(done);
  }
  void Fail(int why) {
    if (error == 0) error = why != 0 ? why : EIO;
  }
  static int Close(void*) { return 0; }  // the descriptor is closed by its owner
};

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Open(const char* gameName) {
  Abandon();
  unmade_.clear();
  refused_ = nullptr;
  // Every step below works in the folder opened here, so the file goes where
  // the folders stood when it was opened, none of them a link.
  const std::string path = ResolveSavePath(gameName);
  folder_ = OpenFolderOf(path, &target_);
  if (folder_ < 0) return false;
  struct stat old;
  const bool exists = fstatat(folder_, target_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (kind_ == Target::kReplace && exists && !MayReplace(old.st_mode)) {
    CloseFolder();
    return false;
  }
  RemoveLeftTemporaries();
  if (!OpenTemporary(path.substr(0, path.size() - target_.size()))) {
    Abandon();
    return false;
  }
  // The new file keeps the permissions of the one it replaces, but always
  // with the owner's read and write: a file that could not be read back
  // would keep nothing.
  if (kind_ == Target::kReplace && exists) {
    fchmod(sink_->fd, (old.st_mode & 07777) | S_IRUSR | S_IWUSR);
  }
  stream_ = fopencookie(sink_, "wb", cookie_io_functions_t{nullptr, &Sink::Write, nullptr, &Sink::Close});
  if (stream_ == nullptr) {
    Abandon();
    return false;
  }
  std::setvbuf(stream_, nullptr, _IONBF, 0);
  return true;
}

bool AtomicFile::OpenTemporary(const std::string& folderPath) {
  temporary_.clear();
  int fd = -1;
  if (!gNamedTemporariesOnly && !gWithoutLinks) {
    fd = openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0 && !CanBeLinked(fd)) {
      close(fd);
      fd = -1;
      errno = EOPNOTSUPP;
    }
    // A folder that takes no file at all says so here already.
    if (fd < 0 && !MeansNoUnnamedFiles(errno)) return false;
    // Locked as a named one is, for the name it may take at the commit.
    if (fd >= 0) LockAlone(fd);
  }
  if (fd < 0) fd = MakeNamedTemporary(folder_, target_, &temporary_);
  if (fd < 0) {
    unmade_ = folderPath + temporary_;
    temporary_.clear();
    return false;
  }
  sink_ = new Sink{fd, 0};
  return true;
}

bool AtomicFile::MayReplace(mode_t mode) {
  if (S_ISREG(mode)) return true;
  if (S_ISLNK(mode)) {
    errno = ELOOP;
    return false;
  }
  refused_ = DescribeFileType(mode);
  errno = S_ISDIR(mode) ? EISDIR : EEXIST;
  return false;
}

void AtomicFile::RemoveLeftTemporaries() {
  const int fd = openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* listing = fdopendir(fd);
  if (listing == nullptr) {
    close(fd);
    return;
  }
  const std::string stem = TemporaryStem(target_);
  std::vector<std::string> left;
  while (const dirent* entry = readdir(listing)) {
    if (IsTemporaryName(entry->d_name, stem)) left.emplace_back(entry->d_name);
  }
  closedir(listing);
  for (const std::string& name : left) {
    // Only the user's own regular file, never through a link; opened for
    // writing, as a file system that keeps the locks on its server (NFS)
    // grants this lock on such a file alone.
    struct stat info;
    const int file = OpenRegularFile(folder_, name, O_RDWR, false, true, &info);
    if (file < 0) continue;
    if (LockAlone(file) == Lock::kHeld && StillNamedSo(folder_, name.c_str(), file)) {
      unlinkat(folder_, name.c_str(), 0);
    }
    close(file);
  }
}

// Puts the written file under the target's name: over what stands there, or
// for a new file only where nothing does.
bool AtomicFile::PutInPlace() {
  if (kind_ == Target::kNewFile) {
    if (temporary_.empty()) {
      if (Link(AT_FDCWD, DescriptorPath(sink_->fd).c_str(), folder_, target_.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    } else if (RenameWithoutReplacing(folder_, temporary_.c_str(), target_.c_str()) == 0) {
      temporary_.clear();
      return true;
    } else if (errno == EINVAL || errno == ENOSYS) {
      // A file system without that rename: a link never replaces either.
      if (Link(folder_, temporary_.c_str(), folder_, target_.c_str(), 0) == 0) {
        unlinkat(folder_, temporary_.c_str(), 0);
        temporary_.clear();
        return true;
      }
    } else {
      return false;
    }
    // Nor with links: the whole file is renamed onto the name while it is free.
    return MeansNoLinks(errno) && RenameOntoFreeName();
  }
  // The target may have become a link, or something else that is no
  // regular file, since it was opened.
  struct stat old;
  if (fstatat(folder_, target_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!MayReplace(old.st_mode)) return false;
  } else if (temporary_.empty() &&
             Link(AT_FDCWD, DescriptorPath(sink_->fd).c_str(), folder_, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return true;  // nothing to replace: the unnamed file takes the name in one step
  }
  // An unnamed file takes a name of its own first, which the rename then
  // puts in place of the old file in one step.
  for (int attempt = 0; temporary_.empty() && attempt < kTemporaryNameTries; ++attempt) {
    const std::string name = TemporaryNameFor(target_);
    if (Link(AT_FDCWD, DescriptorPath(sink_->fd).c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary_ = name;
    } else if (errno != EEXIST) {
      return false;
    }
  }
  if (temporary_.empty()) return false;  // errno EEXIST
  if (renameat(folder_, temporary_.c_str(), folder_, target_.c_str()) != 0) return false;
  temporary_.clear();
  return true;
}

bool AtomicFile::RenameOntoFreeName() {
  // An unnamed file, which cannot take a name without a link, is copied
  // whole into a named one first.
  if (temporary_.empty()) {
    const int named = MakeNamedTemporary(folder_, target_, &temporary_);
    if (named < 0) {
      temporary_.clear();
      return false;
    }
    int error = 0;
    std::vector<char> buffer(size_t{1} << 16);
    for (off_t at = 0; error == 0;) {
      const ssize_t n = pread(sink_->fd, buffer.data(), buffer.size(), at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = errno;
      if (n <= 0) break;
      if (WriteCounted(named, buffer.data(), static_cast<size_t>(n), &error) < static_cast<size_t>(n)) break;
      at += n;
    }
    if (error == 0 && fsync(named) != 0) error = errno;
    close(sink_->fd);
    sink_->fd = named;
    if (error != 0) {
      errno = error;
      return false;
    }
  }
  // Every copy of the game holds the folder's lock from the look at the name
  // to the rename, so none puts a file under it in between; where the file
  // system keeps no locks on folders it goes on without.
  while (flock(folder_, LOCK_EX) != 0 && errno == EINTR) {
  }
  int error = 0;
  struct stat standing;
  if (fstatat(folder_, target_.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0) {
    error = EEXIST;
  } else if (errno != ENOENT) {
    error = errno;
  } else if (renameat(folder_, temporary_.c_str(), folder_, target_.c_str()) != 0) {
    error = errno;
  }
  flock(folder_, LOCK_UN);
  if (error != 0) {
    errno = error;
    return false;
  }
  temporary_.clear();
  return true;
}

bool AtomicFile::Commit() {
  if (stream_ == nullptr) {
    errno = EBADF;
    return false;
  }
  refused_ = nullptr;
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) sink_->Fail(errno);
  if (sink_->error == 0 && fsync(sink_->fd) != 0) sink_->Fail(errno);
  if (sink_->error == 0 && !PutInPlace()) {
    if (kind_ == Target::kNewFile && errno == EEXIST) return false;  // kept for another name
    sink_->Fail(errno);
  }
  if (sink_->error != 0) {
    errno = sink_->error;
    Abandon();
    return false;
  }
  std::fclose(stream_);
  stream_ = nullptr;
  close(sink_->fd);  // the bytes are on the disc already
  delete sink_;
  sink_ = nullptr;
  fsync(folder_);  // the new name itself survives a crash
  CloseFolder();
  return true;
}

void AtomicFile::Retarget(const char* gameName) {
  const std::string path = ResolveSavePath(gameName);
  const size_t slash = path.rfind('/');
  target_ = slash == std::string::npos ? path : path.substr(slash + 1);
}

void AtomicFile::Abandon() {
  const int error = errno;  // why the save failed, for the caller
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (sink_ != nullptr) {
    // Removed while its lock is held, so that the name removed is its own.
    if (!temporary_.empty()) unlinkat(folder_, temporary_.c_str(), 0);
    if (sink_->fd >= 0) close(sink_->fd);
    delete sink_;
    sink_ = nullptr;
  }
  temporary_.clear();
  CloseFolder();
  errno = error;
}

void AtomicFile::CloseFolder() {
  if (folder_ >= 0) close(folder_);
  folder_ = -1;
}

bool WriteFileAtomically(const char* gameName, const void* data, size_t size) {
  AtomicFile file;
  if (!file.Open(gameName)) return false;
  if (size > 0 && std::fwrite(data, size, 1, file.Stream()) != 1) return false;
  return file.Commit();
}

void SetAtomicWriteHook(AtomicWriteHook hook) {
  gWriteHook = hook;
  gWriteNumber = 0;
}

void SetNamedTemporariesOnly(bool named) { gNamedTemporariesOnly = named; }

void SetWithoutLinks(bool without) { gWithoutLinks = without; }

}  // namespace plat
