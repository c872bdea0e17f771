#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plat {

const char* DescribeFileType(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "a special file";
}

namespace {

FileReportHook gFileReportHook = nullptr;

void ReportFileProblem(const std::string& message, int code) {
  if (gFileReportHook != nullptr) gFileReportHook(message.c_str(), code);
}

std::vector<std::string> SplitComponents(const char* name, bool* absolute) {
  std::vector<std::string> parts;
  *absolute = name[0] == '/' || name[0] == '\\';
  std::string current;
  for (const char* c = name;; ++c) {
    if (*c == '\\' || *c == '/' || *c == '\0') {
      if (!current.empty() && current != ".") parts.push_back(current);
      current.clear();
      if (*c == '\0') break;
    } else {
      current += *c;
    }
  }
  return parts;
}

// The entries of an open folder, sorted by bytes so that a choice among names
// that differ only in case is always the same. The descriptor stays open.
std::vector<std::string> ReadDirectory(int folder) {
  std::vector<std::string> names;
  const int own = fcntl(folder, F_DUPFD_CLOEXEC, 0);  // closedir closes its own
  DIR* handle = own < 0 ? nullptr : fdopendir(own);
  if (handle == nullptr) {
    if (own >= 0) close(own);
    return names;
  }
  while (dirent* entry = readdir(handle)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(handle);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ReadDirectory(const std::string& dir) {
  const int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return {};
  std::vector<std::string> names = ReadDirectory(folder);
  close(folder);
  return names;
}

// Finds `part` in `dir`: the exact name, else the first that differs only in case.
bool MatchComponent(const std::string& dir, const std::string& part, std::string* found) {
  std::string exact = dir.empty() ? part : (dir.back() == '/' ? dir + part : dir + "/" + part);
  struct stat info;
  if (lstat(exact.c_str(), &info) == 0) {
    *found = part;
    return true;
  }
  for (const std::string& name : ReadDirectory(dir.empty() ? "." : dir)) {
    if (strcasecmp(name.c_str(), part.c_str()) == 0) {
      *found = name;
      return true;
    }
  }
  return false;
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool WildcardMatch(const char* pattern, const char* name) {
  while (*pattern != '\0') {
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      if (*pattern == '\0') return true;
      for (const char* rest = name; *rest != '\0'; ++rest) {
        if (WildcardMatch(pattern, rest)) return true;
      }
      return false;
    }
    if (*name == '\0') return false;
    if (*pattern != '?' && Lower(*pattern) != Lower(*name)) return false;
    ++pattern;
    ++name;
  }
  return *name == '\0';
}

// The game name as a path on disc, each component matched without regard to
// case but the last when `exactLast`.
std::string Resolve(const char* gameName, bool exactLast) {
  bool absolute = false;
  std::vector<std::string> parts = SplitComponents(gameName, &absolute);
  std::string path = absolute ? "/" : "";
  bool searching = true;  // once a component is missing, the rest cannot exist
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string component = part;
    if (exactLast && i + 1 == parts.size()) searching = false;
    if (searching && part != "..") searching = MatchComponent(path, part, &component);
    if (!path.empty() && path.back() != '/') path += '/';
    path += component;
  }
  return path.empty() ? "." : path;
}

// Moves `from` to `to` in the folder without replacing what may stand under
// `to`: a rename that refuses to replace, else, on a file system without
// one, a second link under the new name and the old name removed. False,
// with errno EEXIST when `to` is taken, else why.
bool MoveWithoutReplacing(int folder, const std::string& from, const std::string& to) {
  if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return false;
  unlinkat(folder, from.c_str(), 0);  // should it stay, the bytes are under both names
  return true;
}

// Reads up to `size` bytes at `offset`, short only at the end of the file;
// -1 on a failed read.
ssize_t ReadAt(int fd, char* out, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, out + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// Whether the open regular file's bytes are kept under that name in the
// folder: in a regular file of the player's own (another user's, even a
// link to the same bytes, is theirs to change or remove) that reads whole
// and holds the same bytes.
bool HoldsTheSameBytes(int file, int folder, const std::string& name) {
  struct stat mine {};
  struct stat theirs {};
  if (fstat(file, &mine) != 0) return false;
  const int other = OpenRegularFile(folder, name, O_RDONLY, false, true, &theirs);
  if (other < 0) return false;
  bool same = mine.st_size == theirs.st_size;
  char a[4096], b[4096];
  for (off_t at = 0; same;) {
    const ssize_t gotA = ReadAt(file, a, sizeof a, at);
    const ssize_t gotB = ReadAt(other, b, sizeof b, at);
    same = gotA >= 0 && gotA == gotB && std::memcmp(a, b, static_cast<size_t>(gotA)) == 0;
    if (gotA <= 0) break;
    at += gotA;
  }
  close(other);
  return same;
}

// "<leaf><suffix>", "<leaf><suffix>2", ...
std::string AsideName(const std::string& leaf, const char* suffix, int number) {
  return leaf + suffix + (number > 1 ? std::to_string(number) : "");
}

}  // namespace

std::string ResolvePath(const char* gameName) { return Resolve(gameName, false); }

std::string ResolveSavePath(const char* gameName) { return Resolve(gameName, true); }

std::vector<std::string> ListFiles(const char* gamePattern) {
  std::string full = gamePattern;
  std::replace(full.begin(), full.end(), '\\', '/');
  size_t slash = full.rfind('/');
  std::string dirName = slash == std::string::npos ? "" : full.substr(0, slash);
  std::string pattern = slash == std::string::npos ? full : full.substr(slash + 1);
  std::string dir = dirName.empty() ? "." : ResolvePath(dirName.c_str());
  std::vector<std::string> matches;
  const int folder = OpenFolder(dir);
  if (folder < 0) return matches;
  for (const std::string& name : ReadDirectory(folder)) {
    struct stat info;
    if (WildcardMatch(pattern.c_str(), name.c_str()) &&
        fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      matches.push_back(name);
    }
  }
  close(folder);
  std::stable_sort(matches.begin(), matches.end(),
                   [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  return matches;
}

std::string StripDirectories(const char* name) {
  std::string base = name;
  size_t cut = base.find_last_of("\\/");
  if (cut != std::string::npos) base = base.substr(cut + 1);
  if (base == "." || base == "..") base.clear();
  return base;
}

int OpenRegularFile(int folder, const std::string& name, int access, bool followLink, bool ownOnly, struct stat* info) {
  *info = {};
  const int nofollow = followLink ? 0 : O_NOFOLLOW;
  const int looked = openat(folder, name.c_str(), O_PATH | O_CLOEXEC | nofollow);
  if (looked < 0) return -1;
  struct stat seen {};
  if (fstat(looked, &seen) != 0 || !S_ISREG(seen.st_mode) || (ownOnly && seen.st_uid != geteuid())) {
    const int error = seen.st_mode == 0 ? errno : EPERM;
    close(looked);
    *info = seen;
    errno = error;
    return -1;
  }
  *info = seen;
  const std::string again = "/proc/self/fd/" + std::to_string(looked);
  int fd = open(again.c_str(), access | O_CLOEXEC | O_NOCTTY);
  int error = errno;
  if (fd < 0 && error == ENOENT) {
    // No /proc: the name again, opened without waiting, and only kept when
    // it is still the file looked at.
    fd = openat(folder, name.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | nofollow);
    error = errno;
    struct stat opened {};
    const int flags = fd < 0 ? -1 : fcntl(fd, F_GETFL);
    if (fd >= 0 && (fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino ||
                    flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) {
      close(fd);
      fd = -1;
      error = ENOENT;  // the file looked at is no longer under the name
      if (!S_ISREG(opened.st_mode) && opened.st_mode != 0) *info = opened;
    }
  }
  close(looked);
  errno = error;
  return fd;
}

namespace {

// Sets the player's own regular file under the name, the one `seen` says,
// back to mode 0600; false, with errno saying why, where it could not be.
// The name is looked at again and not followed, and the mode set only on
// the very file seen.
bool GiveOwnerAccess(int folder, const std::string& name, const struct stat& seen) {
  const int looked = openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (looked < 0) return false;
  struct stat now {};
  bool given = false;
  int error = EACCES;
  if (fstat(looked, &now) == 0 && S_ISREG(now.st_mode) && now.st_uid == geteuid() && now.st_dev == seen.st_dev &&
      now.st_ino == seen.st_ino) {
    given = chmod(("/proc/self/fd/" + std::to_string(looked)).c_str(), 0600) == 0;
    if (!given) error = errno;
  }
  close(looked);
  if (!given) errno = error;
  return given;
}

}  // namespace

int OpenOwnFileToLock(int folder, const std::string& name, struct stat* info) {
  // A name that is free when looked at may be taken before it is made, and
  // one seen taken may be removed before it is opened: a few rounds settle
  // it unless the folder is in constant change.
  for (int round = 0; round < 8; ++round) {
    int fd = OpenRegularFile(folder, name, O_RDWR, false, true, info);
    // The player's own file made read-only (under a umask of 277, say) or
    // write-only still takes a lock: flock asks for no access. One that
    // allows no access at all is set back to the mode it was made with.
    for (const int access : {O_RDONLY, O_WRONLY}) {
      if (fd < 0 && errno == EACCES && S_ISREG(info->st_mode))
        fd = OpenRegularFile(folder, name, access, false, true, info);
    }
    if (fd < 0 && errno == EACCES && S_ISREG(info->st_mode) && GiveOwnerAccess(folder, name, *info))
      fd = OpenRegularFile(folder, name, O_RDWR, false, true, info);
    if (fd >= 0 || errno != ENOENT || info->st_mode != 0) return fd;
    // Nothing stands there: a new file, which O_EXCL makes and nothing else.
    fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0) {
      if (fstat(fd, info) == 0) return fd;
      const int error = errno;
      close(fd);
      errno = error;
      return -1;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;  // errno: EEXIST
}

std::FILE* OpenFileForRead(const char* gameName) { return OpenPathForRead(ResolvePath(gameName)); }

std::FILE* OpenPathForRead(const std::string& path) {
  struct stat info {};
  const int fd = OpenRegularFile(AT_FDCWD, path, O_RDONLY, true, false, &info);
  if (fd < 0) {
    if (info.st_mode == 0 || S_ISREG(info.st_mode)) return nullptr;  // errno says why
    ReportFileProblem(path + " is " + DescribeFileType(info.st_mode) + ", not a regular file: taken as missing", -1);
    errno = 0;  // said: nothing is left to say about it
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}

bool RemoveFile(const char* gameName) {
  std::string leaf;
  const int folder = OpenFolderOf(ResolvePath(gameName), &leaf);
  if (folder < 0) return false;
  const bool removed = unlinkat(folder, leaf.c_str(), 0) == 0;
  const int error = errno;
  close(folder);
  errno = error;
  return removed;
}

bool FileExists(const char* gameName) {
  std::string leaf;
  const int folder = OpenFolderOf(ResolvePath(gameName), &leaf);
  if (folder < 0) return false;
  struct stat info;
  const bool found = fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  close(folder);
  return found;
}

bool IsSymbolicLink(const char* gameName) {
  struct stat info;
  return lstat(ResolvePath(gameName).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string SetFileAside(const std::string& path, const char* suffix) {
  std::string leaf;
  const int folder = OpenFolderOf(path, &leaf);
  if (folder < 0) return "";
  struct stat info {};
  // Only a regular file is opened to be compared: opening a device may act on it.
  const int file = OpenRegularFile(folder, leaf, O_RDONLY, false, false, &info);
  int error = info.st_mode != 0 ? EEXIST : errno;
  std::string kept;
  // Its bytes kept under any of the names already, whatever names are free
  // before that one, are not kept again: the file itself goes, unless
  // another one took its name meanwhile.
  for (int number = 1; file >= 0 && error == EEXIST && kept.empty() && number <= kMostFilesAside; ++number) {
    const std::string aside = AsideName(leaf, suffix, number);
    if (!HoldsTheSameBytes(file, folder, aside)) continue;
    struct stat now {};
    const bool same = fstatat(folder, leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == info.st_ino &&
                      now.st_dev == info.st_dev;
    if (!same) {
      error = ENOENT;  // gone meanwhile
    } else if (unlinkat(folder, leaf.c_str(), 0) == 0) {
      kept = aside;
    } else {
      error = errno;
    }
  }
  // Else it moves to the first free name.
  for (int number = 1; error == EEXIST && kept.empty() && number <= kMostFilesAside; ++number) {
    const std::string aside = AsideName(leaf, suffix, number);
    if (MoveWithoutReplacing(folder, leaf, aside)) {
      kept = aside;
    } else {
      error = errno;  // EEXIST: that name is taken, the next one is tried
    }
  }
  if (file >= 0) close(file);
  close(folder);
  if (kept.empty()) {
    errno = error;
    return "";
  }
  return path.substr(0, path.size() - leaf.size()) + kept;
}

int OpenFolder(const std::string& folder) {
  bool absolute = false;
  const std::vector<std::string> parts = SplitComponents(folder.c_str(), &absolute);
  int at = open(absolute ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (size_t i = 0; at >= 0 && i < parts.size(); ++i) {
    const int next = openat(at, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    struct stat info;
    // A link to a folder shows as "not a folder": said as the link it is.
    if (next < 0 && error == ENOTDIR && fstatat(at, parts[i].c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode)) {
      error = ELOOP;
    }
    close(at);
    at = next;
    errno = error;
  }
  return at;
}

int OpenFolderOf(const std::string& path, std::string* leaf) {
  const size_t slash = path.rfind('/');
  *leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  return OpenFolder(slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash)));
}

std::string FindLinkedFolder(const char* gameName) {
  const std::string path = ResolvePath(gameName);
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    struct stat info;
    if (lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return folder;
  }
  return "";
}

void SetFileReportHook(FileReportHook hook) { gFileReportHook = hook; }

}  // namespace plat
